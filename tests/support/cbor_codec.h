// The engine's binary message form, written and read for tests by a codec apart from the
// runtime's: the engine's own layout on the way in, nlohmann::json's CBOR reader on the way out.
#ifndef TESTS_SUPPORT_CBOR_CODEC_H_
#define TESTS_SUPPORT_CBOR_CODEC_H_

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cefrt::devtools::testing {

// |content| wrapped as the engine frames a message: tag 24, a byte string with a four-byte length.
std::string Frame(std::string_view content);

// |value| as the engine writes it: every map and array of indefinite length inside its own frame,
// strings as text strings holding their bytes (UTF-8 or not), a binary value as a byte string
// (the engine's UTF-16 text: see Utf16).
std::string EngineCbor(const nlohmann::json& value);
std::string EngineCbor(const nlohmann::ordered_json& value);  // members in their order

// |text| as the bytes of a UTF-16LE byte string, as the engine writes some strings; a value of
// nlohmann::json or ordered_json.
nlohmann::json::binary_t Utf16(std::u16string_view text);

// A framed message (or any CBOR item) as a tree, its frames unwrapped; discarded when it is not
// one whole CBOR item.
nlohmann::json DecodeFramed(std::string_view message);

}  // namespace cefrt::devtools::testing

#endif  // TESTS_SUPPORT_CBOR_CODEC_H_
