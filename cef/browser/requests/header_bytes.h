// Header names and values between the wire's bytes and the API's UTF-16 text.
#ifndef CEF_BROWSER_REQUESTS_HEADER_BYTES_H_
#define CEF_BROWSER_REQUESTS_HEADER_BYTES_H_

#include <string>
#include <string_view>

#include "include/internal/cef_string.h"

namespace cefrt {

// Each byte as the code point of its value (U+0000..U+00FF), as browsers read header bytes
// (ISO-8859-1, the fetch standard's byte strings): any byte sequence, UTF-8 or not, survives
// HeaderBytes(HeaderText(bytes)) unchanged.
CefString HeaderText(std::string_view bytes);
// The inverse: each code point up to U+00FF as one byte. A value a client wrote with text beyond
// U+00FF, which no wire byte gives, goes as UTF-8, whole.
std::string HeaderBytes(const CefString& text);

}  // namespace cefrt

#endif  // CEF_BROWSER_REQUESTS_HEADER_BYTES_H_
