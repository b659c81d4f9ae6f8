// A document's server redirect out of the web (file:, chrome:, another program's scheme),
// which the engine would end on a page of its own.
#ifndef CEF_BROWSER_REQUESTS_REDIRECT_REFUSAL_H_
#define CEF_BROWSER_REQUESTS_REDIRECT_REFUSAL_H_

#include <string_view>

#include "cef/devtools/fetch_pause.h"

namespace cefrt {

// The framework's name for the error: ERR_UNSAFE_REDIRECT (-311), as the engine gives it.
extern const char kUnsafeRedirect[];

// True for a paused response of a navigation that redirects to a scheme other than http and
// https. A relative Location stays on the web. Any thread.
bool IsRefusedRedirect(const devtools::FetchPause& pause);

// The scheme of an absolute reference, lower case; empty for a relative one.
std::string SchemeOf(std::string_view reference);

}  // namespace cefrt

#endif  // CEF_BROWSER_REQUESTS_REDIRECT_REFUSAL_H_
