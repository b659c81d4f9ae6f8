// Base64 and URI encoding of any bytes: the output uses only its alphabet and decodes, with a
// decoder written apart from the encoder, to what went in.
#include <string>

#include "include/cef_parser.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Gives -1 for anything outside the 64 digits, '=' included, so DecodeBase64 has to handle padding
// before it calls this.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Rebuilds three bytes from each group of four characters. Malformed text aborts through
// FUZZ_CHECK instead of returning an error; empty text gives an empty string.
std::string DecodeBase64(const std::string& text) {
  FUZZ_CHECK(text.size() % 4 == 0);
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    unsigned value = 0;
    int padding = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=') {
        FUZZ_CHECK(i + 4 == text.size() && k >= 2);
        ++padding;
        // Padding still shifts, so the real digits end up in the top bits: "TQ==" gives 19, 16, 0,
        // 0, which is 0x4D0000, and only the top byte, 'M', is written.
        value <<= 6;
        continue;
      }
      FUZZ_CHECK(padding == 0);
      const int digit = Base64Digit(c);
      FUZZ_CHECK(digit >= 0);
      value = (value << 6) | static_cast<unsigned>(digit);
    }
    out += static_cast<char>((value >> 16) & 0xFF);
    if (padding < 2) out += static_cast<char>((value >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(value & 0xFF);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // the encoder writes upper case only
}

std::string DecodeUri(const std::string& text, bool use_plus) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4" does not.
      FUZZ_CHECK(i + 2 < text.size());
      const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      FUZZ_CHECK(hi >= 0 && lo >= 0);
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits; the loop's own increment steps past the '%'.
      i += 2;
    } else if (c == '+') {
      // A bare plus can only mean a space, so a literal plus has to arrive as %2B in either mode.
      FUZZ_CHECK(use_plus);
      out += ' ';
    } else {
      const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') ||
                              std::string("-_.!~*'()").find(c) != std::string::npos;
      FUZZ_CHECK(unreserved);
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool use_plus = input.Byte() & 1;
  const std::string bytes(input.rest());

  const std::string base64 = CefBase64Encode(bytes.data(), bytes.size()).ToString();
  // Length rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, none give 0.
  FUZZ_CHECK(base64.size() == (bytes.size() + 2) / 3 * 4);
  FUZZ_CHECK(DecodeBase64(base64) == bytes);

  // The URI encoder takes text: what it escapes is the text's UTF-8, ill-formed parts as U+FFFD.
  const CefString text(bytes);
  const std::string uri = CefURIEncode(text, use_plus).ToString();
  // Compared with the converted text, not with the input bytes, which differ from it where they
  // were ill-formed.
  FUZZ_CHECK(DecodeUri(uri, use_plus) == text.ToString());
  return 0;
}
