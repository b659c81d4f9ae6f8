// Lone surrogates in JSON text: the engine and JSON.stringify write one as an escape that a
// strict parser refuses.
#include "cef/devtools/json_text.h"

#include <gtest/gtest.h>

namespace cefrt::devtools {
namespace {

TEST(JsonTextTest, LoneSurrogateEscapesBecomeReplacementsAndPairsStay) {
  struct Case {
    const char* what;
    const char* text;
    const char* mended;
  };
  const Case cases[] = {
      {"a lone high surrogate", R"({"t":"T\ud800"})", R"({"t":"T\ufffd"})"},
      {"a lone low surrogate, upper-case hex", R"({"t":"\uDC00x"})", R"({"t":"\ufffdx"})"},
      {"a high one before a non-surrogate", R"(["\ud83d\u0041"])", R"(["\ufffd\u0041"])"},
      {"two highs, then a low: the first is lone", R"(["\ud83d\ud83d\ude80"])",
       R"(["\ufffd\ud83d\ude80"])"},
      {"a pair", R"(["\ud83d\ude80"])", R"(["\ud83d\ude80"])"},
      {"an escaped backslash before u", R"(["\\ud800"])", R"(["\\ud800"])"},
      {"a cut escape", R"(["\ud8)", R"(["\ud8)"},
  };
  for (const Case& c : cases) {
    // The texts are raw strings, so MendLoneSurrogates sees an escape as six plain characters, a
    // backslash, u and four hex digits, and puts another six-character escape in its place.
    EXPECT_EQ(MendLoneSurrogates(c.text), c.mended) << c.what;
    // The detector has to agree with the mender: true only in the rows where text and mended
    // differ, so the pair, the escaped backslash and the cut escape must all give false.
    EXPECT_EQ(HasLoneSurrogate(c.text), std::string(c.text) != c.mended) << c.what;
  }
}

TEST(JsonTextTest, ParseJsonTakesALoneSurrogateAsReplacementAndRefusesWhatIsNoJson) {
  const nlohmann::json title = ParseJson(R"({"kind":"title","title":"T\ud800"})");
  ASSERT_TRUE(title.is_object());
  EXPECT_EQ(title["title"], "T\xef\xbf\xbd");
  // A pair is joined into one code point: 0x10000 + (0x3d << 10) + 0x280 = 0x1f680, which takes
  // these four bytes in UTF-8.
  EXPECT_EQ(ParseJson(R"(["\ud83d\ude80"])")[0], "\xf0\x9f\x9a\x80");
  // The closing brace is missing, and mending the surrogate does not make up for that.
  EXPECT_TRUE(ParseJson(R"({"t":"\ud800")").is_discarded());
  EXPECT_TRUE(ParseJson("not json").is_discarded());
}

}  // namespace
}  // namespace cefrt::devtools
