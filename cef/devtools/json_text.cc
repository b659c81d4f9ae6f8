#include "cef/devtools/json_text.h"

namespace cefrt::devtools {

void AppendJsonString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the \uXXXX escape at text[i] (text[i] is the backslash), or -1.
int EscapedUnit(std::string_view text, size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int unit = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    const int digit = HexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHigh(int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Calls |on_lone(i)| for the index of each lone surrogate escape; stops when it returns true.
template <typename OnLone>
void ForEachLoneSurrogate(std::string_view text, OnLone on_lone) {
  // Escapes appear only inside strings, and "\\" is one: a backslash always starts a pair.
  for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i)) {
    const int unit = EscapedUnit(text, i);
    if (unit < 0) {
      i += 2;
      continue;
    }
    if (IsHigh(unit) && IsLow(EscapedUnit(text, i + 6))) {
      i += 12;
      continue;
    }
    if ((IsHigh(unit) || IsLow(unit)) && on_lone(i)) return;
    i += 6;
  }
}

}  // namespace

std::string MendLoneSurrogates(std::string_view text) {
  std::string out(text);
  ForEachLoneSurrogate(text, [&out](size_t i) {
    out.replace(i, 6, "\\ufffd");
    return false;
  });
  return out;
}

bool HasLoneSurrogate(std::string_view text) {
  bool found = false;
  ForEachLoneSurrogate(text, [&found](size_t) { return found = true; });
  return found;
}

nlohmann::json ParseJson(std::string_view text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() && HasLoneSurrogate(text)) {
    value = nlohmann::json::parse(MendLoneSurrogates(text), nullptr, /*allow_exceptions=*/false);
  }
  return value;
}

}  // namespace cefrt::devtools
