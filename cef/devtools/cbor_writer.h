// Writing messages in the engine's binary form (CBOR), as the engine writes its own.
#ifndef CEF_DEVTOOLS_CBOR_WRITER_H_
#define CEF_DEVTOOLS_CBOR_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {

// Every map and array is of indefinite length and wrapped in tag 24 (an embedded data item, its
// byte string's length written when it closes): the engine refuses a message or a params map
// written otherwise. Strings are text strings holding the bytes they are given, UTF-8 or not:
// the engine passes a header value's bytes on as they are.
class CborWriter {
 public:
  void OpenMap() { Open(0xbf); }
  void OpenArray() { Open(0x9f); }
  // Closes the innermost open map or array.
  void Close();

  void Text(std::string_view text);
  void Key(std::string_view key) { Text(key); }
  void Unsigned(uint64_t value) { Head(0, value); }
  void Integer(int64_t value);
  void Double(double value);
  void Bool(bool value) { out_.push_back(value ? '\xf5' : '\xf4'); }
  void Null() { out_.push_back('\xf6'); }
  // A whole data item, already written.
  void Raw(std::string_view item) { out_.append(item); }
  // |value| (nlohmann::json or ordered_json) as a whole data item, members in its order; a
  // binary value is written as its bytes in a text string.
  template <typename Json>
  void Value(const Json& value);

  // What was written; every map and array must be closed.
  std::string Take() { return std::move(out_); }
  size_t open_count() const { return open_.size(); }
  void Reserve(size_t bytes) { out_.reserve(bytes); }

 private:
  void Head(int major, uint64_t value);
  void Open(char initial);

  std::string out_;
  std::vector<size_t> open_;  // where each open envelope's length goes
};

template <typename Json>
void CborWriter::Value(const Json& value) {
  if (value.is_object()) {
    OpenMap();
    for (auto it = value.begin(); it != value.end(); ++it) {
      Key(it.key());
      Value(it.value());
    }
    return Close();
  }
  if (value.is_array()) {
    OpenArray();
    for (const auto& element : value) Value(element);
    return Close();
  }
  if (value.is_string()) return Text(value.template get_ref<const std::string&>());
  if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    return Text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  if (value.is_boolean()) return Bool(value.template get<bool>());
  if (value.is_number_unsigned()) return Unsigned(value.template get<uint64_t>());
  if (value.is_number_integer()) return Integer(value.template get<int64_t>());
  if (value.is_number_float()) return Double(value.template get<double>());
  Null();
}

// |value| (an object) as one message.
template <typename Json>
std::string EncodeCbor(const Json& value) {
  CborWriter writer;
  writer.Value(value);
  return writer.Take();
}

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_CBOR_WRITER_H_
