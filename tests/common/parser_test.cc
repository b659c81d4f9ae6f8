/*
 * Checks Base64 and URI encoding against fixed pairs of input and output, including padding, bytes
 * that are not text, and broken UTF-16.
 */
#include <string>

#include <gtest/gtest.h>

#include "include/cef_parser.h"

namespace {

TEST(CefBase64Encode, Rfc4648Vectors) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, CefBase64Encode(c.in, std::string(c.in).size()).ToString()) << c.in;
  }
}

TEST(CefBase64Encode, HighBytesUseTheStandardAlphabet) {
  // The first three bytes split into the six-bit values 62, 63, 62, 63, which give "+/+/"; the
  // last two give 0, 15 and 60, so "AP8" and one "=".
  const unsigned char high[] = {0xFB, 0xFF, 0xBF, 0x00, 0xFF};
  EXPECT_EQ("+/+/AP8=", CefBase64Encode(high, sizeof(high)).ToString());
  // A null pointer gives an empty result even when the size is not zero.
  EXPECT_EQ("", CefBase64Encode(nullptr, 4).ToString());
}

TEST(CefURIEncode, EscapesAllButUnreserved) {
  const struct {
    // A CefString, so that the table can also hold a lone UTF-16 surrogate, which is encoded as
    // U+FFFD: EF BF BD.
    CefString in;
    bool use_plus;
    const char* out;
  } cases[] = {
      {"", false, ""},
      {"AZaz09", false, "AZaz09"},
      {"-_.!~*'()", false, "-_.!~*'()"},
      {";/?:@&=+$,#[]%", false, "%3B%2F%3F%3A%40%26%3D%2B%24%2C%23%5B%5D%25"},
      {"\"<>\\^`{|}", false, "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"a b", false, "a%20b"},
      {"a b", true, "a+b"},
      {"a+b c", true, "a%2Bb+c"},  // A literal plus must stay distinguishable.
      {"\t\n\x7F", false, "%09%0A%7F"},
      {"caf\xC3\xA9", false, "caf%C3%A9"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true, "%E2%82%AC+%F0%9F%98%80"},
      {std::u16string(1, char16_t(0xD800)), false, "%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, CefURIEncode(c.in, c.use_plus).ToString())
        << c.in.ToString() << " use_plus=" << c.use_plus;
  }
}

}  // namespace
