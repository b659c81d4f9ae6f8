#include "cef/browser/page/web_address.h"

#include <string_view>

#include "cef/common/ascii.h"

namespace cefrt {

bool IsWebAddress(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string scheme = AsciiLower(std::string_view(url).substr(0, colon));
  for (const char* web : {"http", "https", "data", "blob", "about"}) {
    if (scheme == web) return true;
  }
  return false;
}

}  // namespace cefrt
