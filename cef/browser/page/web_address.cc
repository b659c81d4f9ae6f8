/*
 * Judges an address by its scheme alone, letter case aside.
 */
#include "cef/browser/page/web_address.h"

#include <algorithm>
#include <cctype>

namespace cefrt {

bool IsWebAddress(const std::string& url) {
  const size_t colon = url.find(':');
  // Without a scheme there is nothing to allow: "example.com" and ":80" both give false.
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* web : {"http", "https", "data", "blob", "about"}) {
    if (scheme == web) return true;
  }
  return false;
}

}  // namespace cefrt
