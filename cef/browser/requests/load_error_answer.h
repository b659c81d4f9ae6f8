// How a frame's document that failed in the network is ended, once its browser's client has
// heard of it.
#ifndef CEF_BROWSER_REQUESTS_LOAD_ERROR_ANSWER_H_
#define CEF_BROWSER_REQUESTS_LOAD_ERROR_ANSWER_H_

#include <string>

#include "cef/browser/page/browser_impl.h"

namespace cefrt {

// UI thread, while the request interceptor holds the failed request. The client's
// OnLoadError runs with |error_name| (the engine's, such as "ConnectionRefused"). Returns the
// reason to fail the request with: when the client loaded something into that frame meanwhile,
// the runtime's own abort (no error page of the engine's shows, and the client's load
// follows); otherwise |error_name|.
std::string LoadErrorAnswer(BrowserImpl& browser, const std::string& frame_id,
                            const std::string& error_name, const std::string& url);

}  // namespace cefrt

#endif  // CEF_BROWSER_REQUESTS_LOAD_ERROR_ANSWER_H_
