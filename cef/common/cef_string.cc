// UTF-8 / UTF-16 conversion, the C string functions, and the out-of-line parts of CefString.

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "include/internal/cef_string.h"
#include "include/internal/cef_string_types.h"

namespace {

// U+FFFD, the Unicode replacement character, stands in for input that can't be decoded.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at s[*i] and advances *i. Ill-formed input yields U+FFFD for each
// maximal ill-formed subpart (the Unicode/WHATWG practice): the byte that breaks a sequence is
// not consumed, so it starts the next one. Returns false when a replacement was made.
bool DecodeUtf8(const unsigned char* s, size_t len, size_t* i, char32_t* cp) {
  // Reads without a bounds check, so the caller must ensure *i < len. At least this one byte is
  // consumed on each call, which is what lets the conversion loops end.
  const unsigned char lead = s[(*i)++];
  if (lead < 0x80) {
    *cp = lead;
    return true;
  }
  size_t trail;
  char32_t value;
  // The first trailing byte has a narrower range for E0, ED, F0 and F4; this is what rejects
  // overlong forms, encoded surrogates and values above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    // The masks strip the length marker from the lead byte. For E2 82 AC the value starts as 2,
    // becomes 0x82 after the second byte and 0x20AC after the third.
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    value = lead & 0x0F;
    // E0 80 would be overlong, so the second byte must be at least A0.
    if (lead == 0xE0) lo = 0xA0;
    // ED A0 to ED BF would encode D800 to DFFF. The sequence ED A0 80 therefore yields three
    // replacements, one for each byte.
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // Stray continuation byte, C0/C1 (always overlong) or F5..FF.
    *cp = kReplacement;
    return false;
  }
  for (size_t k = 0; k < trail; ++k) {
    // Fails before advancing, so the offending byte is decoded afresh by the next call. Running
    // out of input takes the same path.
    if (*i >= len || s[*i] < lo || s[*i] > hi) {
      *cp = kReplacement;
      return false;
    }
    value = (value << 6) | (s[*i] & 0x3F);
    ++*i;
    // The narrowed range applies to the first trailing byte only; later ones may be anything from
    // 80 to BF.
    lo = 0x80;
    hi = 0xBF;
  }
  *cp = value;
  return true;
}

// Decodes the code point at s[*i] and advances *i; an unpaired surrogate gives U+FFFD.
bool DecodeUtf16(const char16_t* s, size_t len, size_t* i, char32_t* cp) {
  const char16_t u = s[(*i)++];
  if (u < 0xD800 || u > 0xDFFF) {
    *cp = u;
    return true;
  }
  // Only a high surrogate followed by a low one makes a pair. D83D DE00 gives 0x10000 + (0x3D <<
  // 10) + 0x200 = 0x1F600. Otherwise just the first unit is consumed, and the next is decoded by
  // itself.
  if (u <= 0xDBFF && *i < len && s[*i] >= 0xDC00 && s[*i] <= 0xDFFF) {
    *cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[*i] - 0xDC00);
    ++*i;
    return true;
  }
  *cp = kReplacement;
  return false;
}

// Picks the shortest form by range and does no validation: |cp| must be a value the decoders can
// produce, never a surrogate. 0x20AC becomes E2 82 AC.
void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(char32_t cp, std::u16string* out) {
  if (cp < 0x10000) {
    out->push_back(static_cast<char16_t>(cp));
  } else {
    // Leaves a 20-bit offset, split into two halves of ten bits. 0x1F600 becomes 0xF600, giving
    // D800 + 0x3D and DC00 + 0x200.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Converts the whole input even when part of it is ill-formed, and returns false if any
// replacement was made. |src| must not point into |out|, which is cleared first.
bool Utf8ToUtf16(const char* src, size_t len, std::u16string* out) {
  out->clear();
  // Enough for any input: a one- to three-byte sequence or a bad byte gives one unit, and a
  // four-byte sequence gives two.
  out->reserve(len);
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  bool valid = true;
  size_t i = 0;
  while (i < len) {
    char32_t cp;
    // The &= keeps an earlier failure while decoding carries on to the end.
    valid &= DecodeUtf8(s, len, &i, &cp);
    AppendUtf16(cp, out);
  }
  return valid;
}

bool Utf16ToUtf8(const char16_t* src, size_t len, std::string* out) {
  out->clear();
  // Only a lower bound here, since one unit can need up to three bytes; the string grows when it
  // must.
  out->reserve(len);
  bool valid = true;
  size_t i = 0;
  while (i < len) {
    char32_t cp;
    valid &= DecodeUtf16(src, len, &i, &cp);
    AppendUtf8(cp, out);
  }
  return valid;
}

// Allocates a NUL-terminated malloc copy; null on allocation failure.
template <typename Char>
Char* MallocCopy(const Char* src, size_t len) {
  // One extra unit holds the terminator, so an empty input still gets a real buffer and null can
  // only mean failure.
  auto* p = static_cast<Char*>(std::malloc((len + 1) * sizeof(Char)));
  if (!p) return nullptr;
  // memcpy must not be given a null pointer even for zero bytes, and |src| may be null when |len|
  // is 0.
  if (len) std::memcpy(p, src, len * sizeof(Char));
  p[len] = 0;
  return p;
}

// Three-way compare by code unit, returning -1, 0 or 1. A null buffer counts as empty whatever its
// length says. UTF-16 order is thus not code point order: U+1F600 starts with D83D and sorts
// before U+FF5E.
template <typename Char>
int Compare(const Char* a, size_t alen, const Char* b, size_t blen) {
  if (!a) alen = 0;
  if (!b) blen = 0;
  const size_t n = alen < blen ? alen : blen;
  for (size_t k = 0; k < n; ++k) {
    // Unsigned code units: plain char is signed here, so bytes >= 0x80 must not sort first.
    using Unit = std::make_unsigned_t<Char>;
    const Unit ua = static_cast<Unit>(a[k]);
    const Unit ub = static_cast<Unit>(b[k]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  // The common part is equal, so the shorter string sorts first: "ab" before "abc".
  if (alen == blen) return 0;
  return alen < blen ? -1 : 1;
}

}  // namespace

extern "C" {

// Stored as the dtor of copies made by MallocCopy; it has to stay the counterpart of malloc.
static void FreeUtf8(char* str) {
  std::free(str);
}
static void FreeUtf16(char16_t* str) {
  std::free(str);
}

// Frees the buffer only when a dtor marks it as owned; a borrowed buffer is merely forgotten.
// Zeroing the fields makes a second clear harmless. The struct itself is not freed.
void cef_string_utf16_clear(cef_string_utf16_t* str) {
  if (!str) return;
  if (str->dtor && str->str) str->dtor(str->str);
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

void cef_string_utf8_clear(cef_string_utf8_t* str) {
  if (!str) return;
  if (str->dtor && str->str) str->dtor(str->str);
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

// With |copy| the output owns a malloc copy; without it the output borrows |src|, which must then
// outlive it. |output| must already hold initialized fields, since its old value is released
// through its dtor. Returns 1 on success and 0 on failure.
int cef_string_utf16_set(const char16_t* src, size_t src_len, cef_string_utf16_t* output,
                         int copy) {
  if (!output) return 0;
  // A length without a buffer is an error, while null with length 0 is a valid empty string.
  if (!src && src_len) {
    cef_string_utf16_clear(output);
    return 0;
  }
  if (!copy && src == output->str) {
    // Re-setting a string to its own buffer: keep the current owner rather than free it.
    output->length = src ? src_len : 0;
    return 1;
  }
  // Build the new value before clearing, so |src| may point into |output|'s buffer.
  cef_string_utf16_t fresh{const_cast<char16_t*>(src), src ? src_len : 0, nullptr};
  if (copy) {
    fresh.str = MallocCopy(src, fresh.length);
    if (!fresh.str) {
      // On allocation failure the old value is dropped too, so a failed call never leaves stale
      // text behind.
      cef_string_utf16_clear(output);
      return 0;
    }
    fresh.dtor = FreeUtf16;
  }
  cef_string_utf16_clear(output);
  *output = fresh;
  return 1;
}

// Follows the same ownership and failure rules as cef_string_utf16_set, with the length counted in
// bytes.
int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy) {
  if (!output) return 0;
  if (!src && src_len) {
    cef_string_utf8_clear(output);
    return 0;
  }
  if (!copy && src == output->str) {
    output->length = src ? src_len : 0;
    return 1;
  }
  cef_string_utf8_t fresh{const_cast<char*>(src), src ? src_len : 0, nullptr};
  if (copy) {
    fresh.str = MallocCopy(src, fresh.length);
    if (!fresh.str) {
      cef_string_utf8_clear(output);
      return 0;
    }
    fresh.dtor = FreeUtf8;
  }
  cef_string_utf8_clear(output);
  *output = fresh;
  return 1;
}

// A result of 0 doesn't always mean an empty output: the bytes 61 FF store 'a' and U+FFFD and
// still return 0, because the input was ill-formed.
int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output) {
  if (!output) return 0;
  if (!src && src_len) {
    cef_string_utf16_clear(output);
    return 0;
  }
  std::u16string converted;
  const bool valid = Utf8ToUtf16(src, src ? src_len : 0, &converted);
  // Has to copy, as |converted| is destroyed on return.
  if (!cef_string_utf16_set(converted.data(), converted.size(), output, 1)) return 0;
  return valid ? 1 : 0;
}

// The reverse direction, with the same return rule; here an unpaired surrogate is what makes the
// input ill-formed.
int cef_string_utf16_to_utf8(const char16_t* src, size_t src_len, cef_string_utf8_t* output) {
  if (!output) return 0;
  if (!src && src_len) {
    cef_string_utf8_clear(output);
    return 0;
  }
  std::string converted;
  const bool valid = Utf16ToUtf8(src, src ? src_len : 0, &converted);
  if (!cef_string_utf8_set(converted.data(), converted.size(), output, 1)) return 0;
  return valid ? 1 : 0;
}

// A null struct compares equal to an empty string, and who owns the buffers plays no part.
int cef_string_utf16_cmp(const cef_string_utf16_t* str1, const cef_string_utf16_t* str2) {
  return Compare<char16_t>(str1 ? str1->str : nullptr, str1 ? str1->length : 0,
                           str2 ? str2->str : nullptr, str2 ? str2->length : 0);
}

int cef_string_utf8_cmp(const cef_string_utf8_t* str1, const cef_string_utf8_t* str2) {
  return Compare<char>(str1 ? str1->str : nullptr, str1 ? str1->length : 0,
                       str2 ? str2->str : nullptr, str2 ? str2->length : 0);
}

}  // extern "C"

// Null gives an empty string. Ill-formed bytes become U+FFFD without notice; FromString is the way
// to learn of them.
CefString::CefString(const char* utf8) {
  if (utf8) Utf8ToUtf16(utf8, std::strlen(utf8), &str_);
}

// Uses the stored size, so embedded NULs survive, unlike with the pointer constructor.
CefString::CefString(const std::string& utf8) {
  Utf8ToUtf16(utf8.data(), utf8.size(), &str_);
}

CefString::CefString(const char16_t* utf16) {
  if (utf16) str_ = utf16;
}

CefString::CefString(const std::u16string& utf16) : str_(utf16) {}

// Copies |length| units, so the struct keeps its own buffer and may be cleared afterwards.
CefString::CefString(const cef_string_utf16_t* str) {
  if (str && str->str) str_.assign(str->str, str->length);
}

// Unpaired surrogates come out as U+FFFD, so a round trip through UTF-8 need not restore the same
// units.
std::string CefString::ToString() const {
  std::string out;
  Utf16ToUtf8(str_.data(), str_.size(), &out);
  return out;
}

std::wstring CefString::ToWString() const {
  std::wstring out;
  // With a 16-bit wchar_t the units are copied as they are, unpaired surrogates included; the
  // wider form stores one element per code point and replaces them.
  if constexpr (sizeof(wchar_t) == 2) {
    out.assign(str_.begin(), str_.end());
  } else {
    out.reserve(str_.size());
    size_t i = 0;
    while (i < str_.size()) {
      char32_t cp;
      DecodeUtf16(str_.data(), str_.size(), &i, &cp);
      out.push_back(static_cast<wchar_t>(cp));
    }
  }
  return out;
}

// The old value is replaced in either case; false only says that some input became U+FFFD.
bool CefString::FromString(const std::string& utf8) {
  return Utf8ToUtf16(utf8.data(), utf8.size(), &str_);
}

// A borrowed view: the null dtor keeps cef_string_utf16_clear from freeing the buffer. It is valid
// only until this CefString changes or is destroyed, and must not be written through.
cef_string_utf16_t CefString::AsStruct() const {
  return cef_string_utf16_t{const_cast<char16_t*>(str_.c_str()), str_.size(), nullptr};
}

int CefString::compare(const CefString& other) const {
  return Compare<char16_t>(str_.data(), str_.size(), other.str_.data(), other.str_.size());
}
