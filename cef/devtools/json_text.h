// JSON text written by hand, for the messages the runtime sends on its hot paths.
#ifndef CEF_DEVTOOLS_JSON_TEXT_H_
#define CEF_DEVTOOLS_JSON_TEXT_H_

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {

// Appends |text| (UTF-8) as a JSON string literal: quotes, backslashes and control characters
// escaped, everything else as it is.
void AppendJsonString(std::string& out, std::string_view text);

// |text| with each escaped surrogate that has no partner (\ud800 alone, as the engine and
// JSON.stringify write a lone surrogate of a JavaScript string) written as \ufffd, so that a
// strict parser takes it; everything else as it is.
std::string MendLoneSurrogates(std::string_view text);
// Whether |text| has such an escape.
bool HasLoneSurrogate(std::string_view text);

// Parses |text|; a lone surrogate becomes U+FFFD instead of failing the whole text. Discarded
// (is_discarded()) when it is no JSON.
nlohmann::json ParseJson(std::string_view text);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_JSON_TEXT_H_
