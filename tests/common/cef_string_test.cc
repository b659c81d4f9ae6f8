/*
 * Checks the C string functions and the CefString class over them: conversion between UTF-8 and
 * UTF-16, buffer ownership, and comparison. Conversions return 1 for well-formed input and 0
 * otherwise, but malformed text still yields output with replacement characters. A string struct
 * owns its buffer only when its dtor is set, which the clear and set functions rely on. The
 * conversion tests are driven by tables of cases.
 */
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "include/internal/cef_string.h"
#include "include/internal/cef_string_types.h"

namespace {

// Owns a cef_string_*_t for the length of a test.
struct Utf16 {
  // Zeroed, so clearing it is harmless even if the test never fills it.
  cef_string_utf16_t s{};
  ~Utf16() { cef_string_utf16_clear(&s); }
  // Uses the stored length rather than the terminator, so embedded NULs survive. A null buffer
  // reads as empty.
  std::u16string value() const { return s.str ? std::u16string(s.str, s.length) : u""; }
};
struct Utf8 {
  cef_string_utf8_t s{};
  ~Utf8() { cef_string_utf8_clear(&s); }
  std::string value() const { return s.str ? std::string(s.str, s.length) : ""; }
};

struct ValidCase {
  // Becomes part of the generated test name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

class ValidConversion : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidConversion, RoundTripsBothWays) {
  const ValidCase& c = GetParam();
  Utf16 wide;
  EXPECT_EQ(1, cef_string_utf8_to_utf16(c.utf8.data(), c.utf8.size(), &wide.s));
  EXPECT_EQ(c.utf16, wide.value());
  // Holds for the empty case as well: converting zero characters still allocates a buffer with a
  // terminator.
  ASSERT_NE(nullptr, wide.s.str);
  EXPECT_EQ(u'\0', wide.s.str[wide.s.length]);  // Allocated outputs are terminated.

  Utf8 narrow;
  EXPECT_EQ(1, cef_string_utf16_to_utf8(c.utf16.data(), c.utf16.size(), &narrow.s));
  EXPECT_EQ(c.utf8, narrow.value());

  EXPECT_EQ(c.utf16, CefString(c.utf8).ToString16());
  EXPECT_EQ(c.utf8, CefString(c.utf16).ToString());
}

// Covers the edges of each encoded length, such as U+07FF as the last two-byte and U+0800 as the
// first three-byte character, and U+D7FF and U+E000 on either side of the surrogates. The embedded
// NUL case gives its length explicitly, because a string built from the bare literal would stop at
// the NUL.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ValidConversion,
    testing::Values(
        ValidCase{"Empty", "", u""}, ValidCase{"Ascii", "Quintar 1.0", u"Quintar 1.0"},
        ValidCase{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        ValidCase{"TwoByte", "\xC3\xA9\xDF\xBF", u"\u00E9\u07FF"},
        ValidCase{"ThreeByte", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF", u"\u0800\u20AC\uFFFF"},
        ValidCase{"BelowAndAboveSurrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        ValidCase{"FourByteSurrogatePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        ValidCase{"LowestAndHighestSupplementary", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                  u"\xD800\xDC00\xDBFF\xDFFF"}),
    [](const testing::TestParamInfo<ValidCase>& info) { return std::string(info.param.name); });

struct InvalidUtf8Case {
  const char* name;
  std::string utf8;
  std::u16string expected;  // One U+FFFD per maximal ill-formed subpart.
};

class InvalidUtf8 : public testing::TestWithParam<InvalidUtf8Case> {};

TEST_P(InvalidUtf8, IsReplacedAndReported) {
  const InvalidUtf8Case& c = GetParam();
  Utf16 wide;
  // The return value is 0, yet the output is filled: bad input is reported and still converted as
  // far as possible.
  EXPECT_EQ(0, cef_string_utf8_to_utf16(c.utf8.data(), c.utf8.size(), &wide.s));
  EXPECT_EQ(c.expected, wide.value());

  CefString s;
  EXPECT_FALSE(s.FromString(c.utf8));
  EXPECT_EQ(c.expected, s.ToString16());
}

// The count of replacements depends on how far a sequence was valid. E2 82 at the end is a correct
// start of a character, so it gives one U+FFFD; in E0 80 AF the 80 may not follow E0, so each of
// the three bytes gives its own. The literal before "b" is split because b is a hex digit and
// would otherwise be read into the \x98 escape.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InvalidUtf8,
    testing::Values(
        InvalidUtf8Case{"LoneContinuation", "a\x80z", u"a\uFFFDz"},
        InvalidUtf8Case{"OverlongTwoByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        InvalidUtf8Case{"OverlongThreeByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        InvalidUtf8Case{"OverlongFourByte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        InvalidUtf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        InvalidUtf8Case{"AboveMaxCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        InvalidUtf8Case{"LeadAboveF4", "\xF5\x80\xFF", u"\uFFFD\uFFFD\uFFFD"},
        InvalidUtf8Case{"TruncatedAtEnd", "a\xE2\x82", u"a\uFFFD"},
        InvalidUtf8Case{"TruncatedBeforeAscii",
                        "\xF0\x9F\x98"
                        "b",
                        u"\uFFFDb"},
        InvalidUtf8Case{"LeadInterruptsLead", "\xC3\xE2\x82\xAC", u"\uFFFD\u20AC"}),
    [](const testing::TestParamInfo<InvalidUtf8Case>& info) {
      return std::string(info.param.name);
    });

struct InvalidUtf16Case {
  const char* name;
  std::u16string utf16;
  // EF BF BD is U+FFFD in UTF-8; one is expected for each unpaired surrogate.
  std::string expected;
};

class InvalidUtf16 : public testing::TestWithParam<InvalidUtf16Case> {};

TEST_P(InvalidUtf16, IsReplacedAndReported) {
  const InvalidUtf16Case& c = GetParam();
  Utf8 narrow;
  EXPECT_EQ(0, cef_string_utf16_to_utf8(c.utf16.data(), c.utf16.size(), &narrow.s));
  EXPECT_EQ(c.expected, narrow.value());
  EXPECT_EQ(c.expected, CefString(c.utf16).ToString());
}

// In HighThenPair the first high surrogate is replaced alone, and the next one must still join its
// low half. A converter that consumed two units on a mismatch would lose the valid pair.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InvalidUtf16,
    testing::Values(
        InvalidUtf16Case{"HighAtEnd", std::u16string(u"a") + char16_t(0xD800), "a\xEF\xBF\xBD"},
        InvalidUtf16Case{"LoneLow", std::u16string(1, char16_t(0xDC00)) + u"b",
                         "\xEF\xBF\xBD"
                         "b"},
        InvalidUtf16Case{"Reversed", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        InvalidUtf16Case{"HighThenPair",
                         std::u16string{char16_t(0xD800), char16_t(0xD83D), char16_t(0xDE00)},
                         "\xEF\xBF\xBD\xF0\x9F\x98\x80"}),
    [](const testing::TestParamInfo<InvalidUtf16Case>& info) {
      return std::string(info.param.name);
    });

// Global because dtor is a plain function pointer and can carry no state of its own.
int g_dtor_calls = 0;
// Ends in std::free, so it may only be set on a buffer that came from malloc.
void CountingFree16(char16_t* p) {
  ++g_dtor_calls;
  std::free(p);
}

TEST(CefStringStruct, OwnershipFollowsDtor) {
  g_dtor_calls = 0;
  cef_string_utf16_t s{};
  ASSERT_EQ(1, cef_string_utf16_set(u"old", 3, &s, 1));
  // Swaps in the counting function, so that the next release of this buffer can be observed.
  s.dtor = CountingFree16;

  // Converting into an owned string frees the old buffer first.
  ASSERT_EQ(1, cef_string_utf8_to_utf16("new", 3, &s));
  EXPECT_EQ(1, g_dtor_calls);
  EXPECT_EQ(u"new", std::u16string(s.str, s.length));
  ASSERT_NE(nullptr, s.dtor);

  // The conversion installed its own dtor with the new buffer, so the counter has to be set again.
  s.dtor = CountingFree16;
  cef_string_utf16_clear(&s);
  EXPECT_EQ(2, g_dtor_calls);
  EXPECT_EQ(nullptr, s.str);
  EXPECT_EQ(0u, s.length);
  EXPECT_EQ(nullptr, s.dtor);

  // Without copy the caller's buffer is referenced, not owned.
  const char16_t borrowed[] = u"view";
  ASSERT_EQ(1, cef_string_utf16_set(borrowed, 4, &s, 0));
  EXPECT_EQ(borrowed, s.str);
  EXPECT_EQ(nullptr, s.dtor);
  cef_string_utf16_clear(&s);
  // Still 2: clearing a borrowed string must not free the caller's array.
  EXPECT_EQ(2, g_dtor_calls);
}

TEST(CefStringStruct, SetFromItsOwnBufferKeepsTheData) {
  Utf8 s;
  ASSERT_EQ(1, cef_string_utf8_set("abcdef", 6, &s.s, 1));
  // Copying a part of the string's own buffer must not read freed memory.
  ASSERT_EQ(1, cef_string_utf8_set(s.s.str + 2, 3, &s.s, 1));
  EXPECT_EQ("cde", s.value());
}

TEST(CefStringStruct, NullInputsDoNotCrash) {
  Utf16 wide;
  // Null with length 0 is a valid empty string, while null with a length of 5, or a null output,
  // is an error.
  EXPECT_EQ(1, cef_string_utf8_to_utf16(nullptr, 0, &wide.s));
  EXPECT_EQ(u"", wide.value());
  EXPECT_EQ(0, cef_string_utf8_to_utf16(nullptr, 5, &wide.s));
  EXPECT_EQ(0, cef_string_utf8_to_utf16("x", 1, nullptr));
  cef_string_utf16_clear(nullptr);
  // The casts select the constructor overload, since a bare nullptr would be ambiguous between the
  // pointer types.
  EXPECT_EQ(u"", CefString(static_cast<const char*>(nullptr)).ToString16());
  EXPECT_EQ(u"", CefString(static_cast<const char16_t*>(nullptr)).ToString16());
  EXPECT_EQ(u"", CefString(static_cast<const cef_string_utf16_t*>(nullptr)).ToString16());
}

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its direction and not on its
// size.
int Sign(int v) {
  return (v > 0) - (v < 0);
}

struct CmpCase {
  std::u16string a, b;
  int sign;
};

TEST(CefStringCompare, OrdersByUnsignedCodeUnitsThenLength) {
  const CmpCase cases[] = {
      {u"", u"", 0},
      {u"", u"a", -1},
      {u"a", u"a", 0},
      {u"a", u"b", -1},
      {u"B", u"a", -1},  // Case-sensitive: upper case sorts before lower.
      {u"ab", u"abc", -1},
      {u"abd", u"abc", 1},
      {std::u16string(1, char16_t(0xFFFF)), u"z", 1},
      {u"\xD83D\xDE00", u"\uFFFF", -1},  // Code units, not code points.
  };
  for (const CmpCase& c : cases) {
    SCOPED_TRACE(CefString(c.a).ToString() + " vs " + CefString(c.b).ToString());
    // The struct only views the case's text. The const_cast is there because the field is not
    // const, and the null dtor means that nothing is freed.
    const cef_string_utf16_t a{const_cast<char16_t*>(c.a.data()), c.a.size(), nullptr};
    const cef_string_utf16_t b{const_cast<char16_t*>(c.b.data()), c.b.size(), nullptr};
    EXPECT_EQ(c.sign, Sign(cef_string_utf16_cmp(&a, &b)));
    // Swapping the arguments must flip the sign, which also keeps equal strings at 0.
    EXPECT_EQ(-c.sign, Sign(cef_string_utf16_cmp(&b, &a)));
    EXPECT_EQ(c.sign, Sign(CefString(c.a).compare(CefString(c.b))));
    EXPECT_EQ(c.sign < 0, CefString(c.a) < CefString(c.b));
    EXPECT_EQ(c.sign == 0, CefString(c.a) == CefString(c.b));

    // The UTF-8 forms of these order the same way, bytes taken as unsigned.
    const std::string a8 = CefString(c.a).ToString(), b8 = CefString(c.b).ToString();
    // The surrogate pair case is left out because the two encodings order it differently: in
    // UTF-16 D83D is below FFFF, but in UTF-8 its lead byte F0 is above the EF that starts U+FFFF.
    if (c.a.find(char16_t(0xD83D)) == std::u16string::npos) {
      const cef_string_utf8_t x{const_cast<char*>(a8.data()), a8.size(), nullptr};
      const cef_string_utf8_t y{const_cast<char*>(b8.data()), b8.size(), nullptr};
      EXPECT_EQ(c.sign, Sign(cef_string_utf8_cmp(&x, &y)));
    }
  }
}

TEST(CefStringCompare, NullAndEmptyAreEqualAndFirst) {
  const cef_string_utf16_t null_str{nullptr, 7, nullptr};  // Length ignored without data.
  const cef_string_utf16_t empty{const_cast<char16_t*>(u""), 0, nullptr};
  const cef_string_utf16_t a{const_cast<char16_t*>(u"a"), 1, nullptr};
  EXPECT_EQ(0, cef_string_utf16_cmp(&null_str, &empty));
  EXPECT_EQ(0, cef_string_utf16_cmp(nullptr, &empty));
  EXPECT_LT(cef_string_utf16_cmp(nullptr, &a), 0);
  EXPECT_GT(cef_string_utf16_cmp(&a, &null_str), 0);
}

TEST(CefString, SortsAsMapKeyLikeCmp) {
  std::map<CefString, int> m{{"b", 1}, {"", 2}, {"B", 3}, {"ba", 4}};
  std::string order;
  // Walking the map shows its sort order: empty first, then B before b by code unit, then the
  // longer ba after its prefix b.
  for (const auto& entry : m) order += "[" + entry.first.ToString() + "]";
  EXPECT_EQ("[][B][b][ba]", order);
}

TEST(CefString, WideFormCombinesSurrogatePairs) {
  // Five UTF-16 units: a, é, a surrogate pair and a lone low surrogate. With a 4-byte wchar_t the
  // pair becomes the single value 0x1F600 and the lone half U+FFFD, giving four elements; with a
  // narrower one the unit count must stay at five.
  const CefString s(u"a\u00E9\xD83D\xDE00" + std::u16string(1, char16_t(0xDC00)));
  if (sizeof(wchar_t) == 4) {
    EXPECT_EQ((std::wstring{L'a', wchar_t(0xE9), wchar_t(0x1F600), wchar_t(0xFFFD)}),
              s.ToWString());
  } else {
    EXPECT_EQ(s.ToString16().size(), s.ToWString().size());
  }
}

TEST(CefString, AsStructViewsTheSameText) {
  const CefString s("Qu\xC3\xAFntar");
  // Shares the buffer of s and has no dtor, so it is usable only while s is alive and unchanged.
  const cef_string_utf16_t view = s.AsStruct();
  EXPECT_EQ(s.c_str(), view.str);
  // Counts UTF-16 units: the two bytes C3 AF form one character, so the eight bytes of input give
  // 7.
  EXPECT_EQ(7u, view.length);
  EXPECT_EQ(nullptr, view.dtor);
  EXPECT_EQ(s, CefString(&view));
}

}  // namespace
