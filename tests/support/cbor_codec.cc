#include "tests/support/cbor_codec.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace cefrt::devtools::testing {
namespace {

using nlohmann::json;

void AppendHead(std::string& out, int major, uint64_t value) {
  const int type = major << 5;
  if (value < 24) {
    out.push_back(static_cast<char>(type | static_cast<int>(value)));
  } else if (value <= 0xff) {
    out.push_back(static_cast<char>(type | 24));
    out.push_back(static_cast<char>(value));
  } else if (value <= 0xffff) {
    out.push_back(static_cast<char>(type | 25));
    for (int shift = 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  } else if (value <= 0xffffffffu) {
    out.push_back(static_cast<char>(type | 26));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  } else {
    out.push_back(static_cast<char>(type | 27));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  }
}

template <typename Json>
void Append(std::string& out, const Json& value) {
  switch (value.type()) {
    case nlohmann::detail::value_t::object: {
      std::string inner = "\xbf";
      for (auto it = value.begin(); it != value.end(); ++it) {
        AppendHead(inner, 3, it.key().size());
        inner += it.key();
        Append(inner, it.value());
      }
      inner += '\xff';
      out += Frame(inner);
      return;
    }
    case nlohmann::detail::value_t::array: {
      std::string inner = "\x9f";
      for (const auto& element : value) Append(inner, element);
      inner += '\xff';
      out += Frame(inner);
      return;
    }
    case nlohmann::detail::value_t::string: {
      const std::string& text = value.template get_ref<const std::string&>();
      AppendHead(out, 3, text.size());
      out += text;
      return;
    }
    case nlohmann::detail::value_t::binary: {
      const auto& bytes = value.get_binary();
      AppendHead(out, 2, bytes.size());
      out.append(bytes.begin(), bytes.end());
      return;
    }
    case nlohmann::detail::value_t::boolean:
      out += value.template get<bool>() ? '\xf5' : '\xf4';
      return;
    case nlohmann::detail::value_t::number_unsigned:
      return AppendHead(out, 0, value.template get<uint64_t>());
    case nlohmann::detail::value_t::number_integer: {
      const int64_t n = value.template get<int64_t>();
      return n >= 0 ? AppendHead(out, 0, static_cast<uint64_t>(n))
                    : AppendHead(out, 1, static_cast<uint64_t>(-(n + 1)));
    }
    case nlohmann::detail::value_t::number_float: {
      const double d = value.template get<double>();
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof(bits));
      out.push_back('\xfb');
      for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(bits >> shift));
      return;
    }
    default:
      out += '\xf6';
  }
}

// Replaces each frame (a binary value tagged 24) by the item it holds.
bool Unwrap(json& value) {
  if (value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == 24) {
    const auto bytes = value.get_binary();
    value =
        json::from_cbor(bytes.begin(), bytes.end(), true, false, json::cbor_tag_handler_t::store);
    if (value.is_discarded()) return false;
  }
  if (value.is_object() || value.is_array()) {
    for (json& child : value) {
      if (!Unwrap(child)) return false;
    }
  }
  return true;
}

}  // namespace

std::string Frame(std::string_view content) {
  std::string out = "\xd8\x18\x5a";
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>(content.size() >> shift));
  }
  out += content;
  return out;
}

std::string EngineCbor(const json& value) {
  std::string out;
  Append(out, value);
  return out;
}

std::string EngineCbor(const nlohmann::ordered_json& value) {
  std::string out;
  Append(out, value);
  return out;
}

json::binary_t Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return json::binary_t(std::move(bytes));
}

json DecodeFramed(std::string_view message) {
  json value =
      json::from_cbor(message.begin(), message.end(), true, false, json::cbor_tag_handler_t::store);
  if (value.is_discarded() || !Unwrap(value)) return json(json::value_t::discarded);
  return value;
}

}  // namespace cefrt::devtools::testing
