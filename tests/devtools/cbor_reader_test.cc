#include "cef/devtools/cbor_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cef/devtools/cbor_tree.h"
#include "tests/support/cbor_codec.h"

namespace cefrt::devtools {
namespace {

using namespace std::string_literals;
using nlohmann::json;
using testing::EngineCbor;
using testing::Frame;
using testing::Utf16;

std::string Printable(const std::string& bytes) {
  return ::testing::PrintToString(bytes);
}

TEST(CborReader, ReadsWhatTheEngineWrites) {
  struct Case {
    const char* name;
    std::string bytes;
    json expected;
  };
  const std::vector<Case> cases = {
      {"a message as the engine frames it",
       EngineCbor(json({{"id", 7}, {"result", {{"a", json::array({1, "x", nullptr})}}}})),
       {{"id", 7}, {"result", {{"a", json::array({1, "x", nullptr})}}}}},
      {"text that is no UTF-8 stays bytes",
       EngineCbor(json({{"v", "caf\xe9"}})),
       {{"v", "caf\xe9"}}},
      {"UTF-16 text, a pair and a lone surrogate",
       EngineCbor(json({{"t", Utf16(u"\u00e9\U0001F680\xdc00!")}})),
       {{"t", "\xc3\xa9\xf0\x9f\x9a\x80\xef\xbf\xbd!"}}},
      {"unsigned in every width",
       "\x9f\x00\x17\x18\x18\x19\x01\x00\x1a\x00\x01\x00\x00"s
       "\x1b\xff\xff\xff\xff\xff\xff\xff\xff\xff"s,
       json::array({0, 23, 24, 256, 65536, UINT64_MAX})},
      {"negative, down to the least int64 and past it",
       "\x84\x20\x38\x18\x3b\x7f\xff\xff\xff\xff\xff\xff\xff\x3b\xff\xff\xff\xff\xff\xff\xff\xff"s,
       json::array({-1, -25, INT64_MIN, -18446744073709551616.0})},
      {"half, single and double floats",
       "\x83\xf9\x3e\x00\xfa\x3f\xc0\x00\x00\xfb\x3f\xf8\0\0\0\0\0\0"s,
       json::array({1.5, 1.5, 1.5})},
      {"true, false, null, undefined", "\x84\xf5\xf4\xf6\xf7"s,
       json::array({true, false, nullptr, nullptr})},
      {"maps of definite length",
       "\xa2\x61"
       "a\x01\x61"
       "b\xa0"s,
       {{"a", 1}, {"b", json::object()}}},
      // A request body's bytes, as the engine writes them: in base64, as the JSON form has them.
      {"binary fields (tag 22) as base64",
       "\x84\xd6\x44\x00\x01\xff\xe9\xd6\x42\x00\x01\xd6\x41\xff\xd6\x40"s,
       json::array({"AAH/6Q==", "AAE=", "/w==", ""})},
      {"an envelope holding a scalar",
       Frame("\x63"
             "abc"),
       "abc"},
      {"a repeated key keeps its last value", "\xbf\x61k\x01\x61k\x02\xff"s, {{"k", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json got = DecodeCbor(c.bytes);
    EXPECT_EQ(got.dump(-1, ' ', false, json::error_handler_t::replace),
              c.expected.dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

TEST(CborReader, RefusesWhatIsNoneOrMoreThanOneWholeItem) {
  const std::string good = EngineCbor(json({{"method", "M"}, {"params", {{"a", "b"}}}}));
  std::vector<std::string> refused = {
      "",
      good + "\xf6",  // bytes after the item
      "\xc1\x01"s,    // a tag other than 24 and 22
      "\xd6\x61"
      "a"s,                     // tag 22 around no byte string
      "\xd8\x18\x01"s,          // tag 24 around no byte string
      "\xd8\x18\x42\x01\x01"s,  // an envelope holding two items
      "\xd8\x18\x43\x01"s,      // an envelope longer than its bytes
      "\x7f\x61"
      "a\xff"s,     // a text string of indefinite length
      "\x5f\xff"s,  // a byte string of indefinite length
      "\x1c"s,
      "\x3d"s,
      "\xfc"s,  // reserved lengths
      "\xf8\x20"s,
      "\xe0"s,                                          // other simple values
      "\xff"s,                                          // a break outside any container
      "\xa1\x01\x02"s,                                  // a key that is no string
      "\xa1\xd8\x18\x41\x60\x01"s,                      // a key in an envelope
      "\x43\x41\x00\x42"s,                              // UTF-16 of an odd length
      "\xbb\xff\xff\xff\xff\xff\xff\xff\xff"s,          // a count far past the bytes
      "\x7b\xff\xff\xff\xff\xff\xff\xff\xff"s,          // a length far past the bytes
      "\xd8\x18\x5b\xff\xff\xff\xff\xff\xff\xff\xff"s,  // so, in an envelope
      std::string(kMaxCborDepth + 1, '\x81') + "\x01",  // nested past the limit
      std::string(100000, '\x9f'),                      // and far past it, without recursing on
  };
  // An envelope holding an envelope, and a chain of them, as long as it may be.
  refused.push_back(Frame(Frame("\x01")));
  std::string envelopes;  // 100000 envelope heads, then the item they would hold
  for (int i = 0; i < 100000; ++i) envelopes += "\xd8\x18\x5b" + std::string(8, '\0');
  envelopes += "\x01";
  refused.push_back(envelopes);
  // Every cut of a good message.
  for (size_t size = 0; size < good.size(); ++size) refused.push_back(good.substr(0, size));
  for (const std::string& bytes : refused) {
    EXPECT_TRUE(DecodeCbor(bytes).is_discarded()) << Printable(bytes);
  }
  EXPECT_FALSE(DecodeCbor(std::string(kMaxCborDepth, '\x81') + "\x01").is_discarded());
  EXPECT_FALSE(DecodeCbor(good).is_discarded());
}

}  // namespace
}  // namespace cefrt::devtools
