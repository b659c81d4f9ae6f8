#include "cef/browser/requests/header_bytes.h"

namespace cefrt {

CefString HeaderText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char c : bytes) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return CefString(std::move(text));
}

std::string HeaderBytes(const CefString& text) {
  const std::u16string& units = text.ToString16();
  bool latin1 = true;
  for (char16_t unit : units) latin1 = latin1 && unit <= 0xff;
  if (!latin1) return text.ToString();
  std::string bytes;
  bytes.reserve(units.size());
  for (char16_t unit : units) bytes.push_back(static_cast<char>(unit));
  return bytes;
}

}  // namespace cefrt
