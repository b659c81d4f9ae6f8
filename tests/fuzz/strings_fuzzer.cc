// UTF-8 and UTF-16 conversion of any units: well-formed text goes both ways unchanged and is
// reported valid; ill-formed text is reported so and comes out well-formed, each bad part as
// U+FFFD. The first byte says which way the bytes are read.
#include <cstring>
#include <string>

#include "include/internal/cef_string.h"
#include "include/internal/cef_string_types.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A reference check, written apart from the converter: Unicode's well-formed UTF-8.
bool IsWellFormedUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    size_t n;
    unsigned lo = 0x80, hi = 0xBF;
    if (lead < 0x80) {
      n = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      n = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size() || b(i + k) < lo || b(i + k) > hi) return false;
      lo = 0x80;
      hi = 0xBF;
    }
    i += n + 1;
  }
  return true;
}

bool IsWellFormedUtf16(const std::u16string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

std::u16string ToUtf16(const std::string& utf8, int* valid) {
  cef_string_utf16_t out = {};
  *valid = cef_string_utf8_to_utf16(utf8.data(), utf8.size(), &out);
  std::u16string text(out.str ? out.str : u"", out.length);
  cef_string_utf16_clear(&out);
  return text;
}

std::string ToUtf8(const std::u16string& utf16, int* valid) {
  cef_string_utf8_t out = {};
  *valid = cef_string_utf16_to_utf8(utf16.data(), utf16.size(), &out);
  std::string text(out.str ? out.str : "", out.length);
  cef_string_utf8_clear(&out);
  return text;
}

void FromUtf8(const std::string& bytes) {
  int valid = 0;
  const std::u16string utf16 = ToUtf16(bytes, &valid);
  FUZZ_CHECK((valid != 0) == IsWellFormedUtf8(bytes));
  FUZZ_CHECK(IsWellFormedUtf16(utf16));
  int back_valid = 0;
  const std::string back = ToUtf8(utf16, &back_valid);
  FUZZ_CHECK(back_valid != 0);
  if (valid) FUZZ_CHECK(back == bytes);
  FUZZ_CHECK(IsWellFormedUtf8(back));
  // The class the API passes around agrees with the C functions.
  FUZZ_CHECK(CefString(bytes).ToString() == back);
  FUZZ_CHECK(CefString(bytes).ToString16() == utf16);
}

void FromUtf16(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  int valid = 0;
  const std::string utf8 = ToUtf8(units, &valid);
  FUZZ_CHECK((valid != 0) == IsWellFormedUtf16(units));
  FUZZ_CHECK(IsWellFormedUtf8(utf8));
  int back_valid = 0;
  const std::u16string back = ToUtf16(utf8, &back_valid);
  FUZZ_CHECK(back_valid != 0);
  if (valid) FUZZ_CHECK(back == units);
  FUZZ_CHECK(CefString(units).ToString() == utf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  if (input.Byte() & 1) {
    FromUtf16(input.rest());
  } else {
    FromUtf8(std::string(input.rest()));
  }
  return 0;
}
