#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_H_

#include <string>
#include <string_view>

#include "include/internal/cef_string_types.h"

// UTF-16 text as the API passes it. Narrow input is taken as UTF-8; ToString gives UTF-8.
class CefString {
 public:
  CefString() = default;
  CefString(const char* utf8);
  CefString(const std::string& utf8);
  CefString(const char16_t* utf16);
  CefString(const std::u16string& utf16);
  CefString(std::u16string&& utf16) : str_(std::move(utf16)) {}
  CefString(const cef_string_utf16_t* str);

  bool empty() const { return str_.empty(); }
  size_t length() const { return str_.length(); }
  size_t size() const { return str_.size(); }
  const char16_t* c_str() const { return str_.c_str(); }
  void clear() { str_.clear(); }

  // UTF-8 form of the text; ill-formed UTF-16 is replaced by U+FFFD.
  std::string ToString() const;
  const std::u16string& ToString16() const { return str_; }
  // Wide form (UTF-32 on Linux, UTF-16 on Windows).
  std::wstring ToWString() const;

  bool FromString(const std::string& utf8);
  bool FromString16(const std::u16string& utf16) {
    str_ = utf16;
    return true;
  }

  // A non-owning view of the text in the C structure form, valid while this object is.
  cef_string_utf16_t AsStruct() const;

  // Orders as cef_string_utf16_cmp: an empty string first, then code unit by code unit.
  int compare(const CefString& other) const;

  bool operator<(const CefString& o) const { return compare(o) < 0; }
  bool operator<=(const CefString& o) const { return compare(o) <= 0; }
  bool operator>(const CefString& o) const { return compare(o) > 0; }
  bool operator>=(const CefString& o) const { return compare(o) >= 0; }
  bool operator==(const CefString& o) const { return compare(o) == 0; }
  bool operator!=(const CefString& o) const { return compare(o) != 0; }

 private:
  std::u16string str_;
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_H_
