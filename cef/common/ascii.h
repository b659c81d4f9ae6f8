// Case rules of the protocols the runtime reads: schemes, header names and switch words are
// ASCII and compared without regard to case; no locale takes part.
#ifndef CEF_COMMON_ASCII_H_
#define CEF_COMMON_ASCII_H_

#include <string>
#include <string_view>

namespace cefrt {

std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace cefrt

#endif  // CEF_COMMON_ASCII_H_
