/*
 * Implements two text encoders, Base64 for raw bytes and percent-encoding for URI components. Each
 * builds its result in a std::string and converts it at the end.
 */
#include "include/cef_parser.h"

#include <string>

CefString CefBase64Encode(const void* data, size_t data_size) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (!data) data_size = 0;
  const auto* in = static_cast<const unsigned char*>(data);
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((data_size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data_size; i += 3) {
    const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes may remain. One gives two characters and "==", two give three and "=": the
  // single byte "M" becomes "TQ==".
  const size_t left = data_size - i;
  if (left) {
    unsigned v = in[i] << 16;
    if (left == 2) v |= in[i + 1] << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return CefString(out);
}

CefString CefURIEncode(const CefString& text, bool use_plus) {
  static const char kHex[] = "0123456789ABCDEF";
  // Ill-formed UTF-16 comes out of ToString as U+FFFD, so it is escaped as EF BF BD.
  const std::string utf8 = text.ToString();
  std::string out;
  out.reserve(utf8.size());
  for (char ch : utf8) {
    // Without the cast a byte above 7F could be negative and index outside kHex. U+00E9 is the
    // bytes C3 A9 and comes out as %C3%A9.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                            c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
    if (unreserved) {
      out += static_cast<char>(c);
    } else if (c == ' ' && use_plus) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return CefString(out);
}
