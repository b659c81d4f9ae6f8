// JSON text written by hand, for the messages the runtime sends on its hot paths.
#ifndef CEF_DEVTOOLS_JSON_TEXT_H_
#define CEF_DEVTOOLS_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace cefrt::devtools {

// Appends |text| (UTF-8) as a JSON string literal: quotes, backslashes and control characters
// escaped, everything else as it is.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_JSON_TEXT_H_
