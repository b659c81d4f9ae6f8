/*
 * The parts of the CBOR reader that need no handler type: finding bytes in a message that may be
 * cut, and turning payloads into UTF-8, base64 or a double. The reader asks CborBytes::Has about a
 * range before it uses the pointer from At, since only a range within one part is contiguous in
 * memory. The converters keep no state between calls.
 */
#include "cef/devtools/cbor_reader.h"

#include <cmath>

namespace cefrt::devtools {

// Sizes are compared by subtraction, so a huge |size| cannot wrap around. With a head of 10 bytes,
// a tail of 20 and a total of 100, (8, 2) and (80, 20) are there, but (8, 3) runs into the gap.
// The tail must not be longer than the total.
bool CborBytes::Has(size_t at, size_t size) const {
  if (at <= head.size() && size <= head.size() - at) return true;
  const size_t tail_start = total - tail.size();
  return at >= tail_start && at <= total && size <= total - at;
}

const unsigned char* CborBytes::At(size_t at) const {
  if (at < head.size()) return reinterpret_cast<const unsigned char*>(head.data()) + at;
  // An empty string where no part has bytes (at the cut, or at the end): none is read there.
  static const unsigned char kNothing = 0;
  const size_t tail_start = total - tail.size();
  if (at < tail_start || at >= total) return &kNothing;
  return reinterpret_cast<const unsigned char*>(tail.data()) + (at - tail_start);
}

namespace {

// Does no checking: the caller must pass no surrogate and nothing above U+10FFFF. U+20AC becomes
// E2 82 AC.
void AppendUtf8(std::string* out, uint32_t code_point) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
  }
}

}  // namespace

std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto byte = [&bytes](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(group >> shift) & 0x3f]);
  }
  const size_t left = bytes.size() - i;
  if (left > 0) {
    // The one or two bytes left are padded with zero bits: the single byte 0x4D makes 0x4D0000,
    // whose top two groups are 19 and 16, giving "TQ==".
    const uint32_t group = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out.push_back(kAlphabet[(group >> 18) & 0x3f]);
    out.push_back(kAlphabet[(group >> 12) & 0x3f]);
    out.push_back(left == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=');
    out.push_back('=');
  }
  return out;
}

bool Utf16ToUtf8(std::string_view bytes, std::string* out) {
  out->clear();
  if (bytes.size() % 2 != 0) return false;
  out->reserve(bytes.size());
  const auto unit_at = [&bytes](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t unit = unit_at(i);
    // A pair makes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. If no low
    // surrogate follows, only this unit is replaced and the next is read afresh.
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units) {
      const uint32_t low = unit_at(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        AppendUtf8(out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xd800 && unit <= 0xdfff ? 0xfffd : unit);
  }
  return true;
}

namespace cbor_detail {

double HalfToDouble(uint16_t half) {
  const int exponent = (half >> 10) & 0x1f;
  const int mantissa = half & 0x3ff;
  double value;
  if (exponent == 0) {
    // Subnormal: no implicit leading bit, so the mantissa counts steps of 2^-24. Zero comes out
    // here too.
    value = std::ldexp(mantissa, -24);
  } else if (exponent == 31) {
    value = mantissa == 0 ? INFINITY : NAN;
  } else {
    // 1024 is the implicit leading bit, and 25 is the bias of 15 plus the 10 mantissa bits: 0x3C00
    // gives 1024 * 2^-10 = 1.
    value = std::ldexp(mantissa + 1024, exponent - 25);
  }
  return (half & 0x8000) != 0 ? -value : value;
}

}  // namespace cbor_detail

}  // namespace cefrt::devtools
