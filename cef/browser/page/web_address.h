// Which addresses the engine may load in a frame: the web's own schemes. Any other scheme
// (mailto:, ssh:, tel:, custom) would start another program, and the framework's default is
// to start none.
#ifndef CEF_BROWSER_PAGE_WEB_ADDRESS_H_
#define CEF_BROWSER_PAGE_WEB_ADDRESS_H_

#include <string>

namespace cefrt {

// Any thread.
bool IsWebAddress(const std::string& url);

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_WEB_ADDRESS_H_
