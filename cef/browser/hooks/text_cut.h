// The cut of a page's text before a hook reports it, for the hooks' scripts.
#ifndef CEF_BROWSER_HOOKS_TEXT_CUT_H_
#define CEF_BROWSER_HOOKS_TEXT_CUT_H_

#include <string>
#include <string_view>

namespace cefrt {

// |script| with each CUT_TEXT written as a JavaScript function (text, units) that keeps at most
// |units| UTF-16 units of |text|, stopping before a surrogate pair rather than inside it, so
// that a cut never leaves half a character to be replaced.
std::string WithTextCut(std::string_view script);

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_TEXT_CUT_H_
