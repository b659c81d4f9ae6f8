// Reading paused requests from the engine's bytes, and the replies written as bytes.
#include "cef/devtools/fetch_pause.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/cbor_codec.h"

namespace cefrt::devtools {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::DecodeFramed;
using testing::EngineCbor;
using testing::Utf16;

// The event |text| describes, as the engine writes it: members in their order.
std::string Engine(const std::string& text) {
  // ordered_json matters here: plain json sorts its keys, which would put Accept before Zeta and
  // hide a parser that loses the header order.
  return EngineCbor(ordered_json::parse(text));
}

TEST(FetchPauseTest, ARequestStageKeepsTheFieldsAndTheHeaderOrder) {
  // The "extra" object comes last and repeats the names requestId and headers one level deeper. A
  // reader that matches names without minding the depth would end with "nested" as the id and an
  // added header X.
  ordered_json event =
      ordered_json::parse(R"({"method":"Fetch.requestPaused","params":{"requestId":"job-1.0",
    "request":{"url":"https://a.test/x","urlFragment":"#f","method":"POST","postData":"{\"a\":[1]}",
    "headers":{"Zeta":"1","Accept":"*/*","Content-Id":"\u00e9\"q"},"initialPriority":"High"},
    "frameId":"F1","resourceType":"Document","redirectedRequestId":"job-0.0",
    "extra":{"requestId":"nested","headers":{"X":"y"}}},"sessionId":"S1"})");
  // Bytes that are no UTF-8 stay as they are; the engine's UTF-16 strings come as UTF-8.
  event["params"]["request"]["headers"]["X-Bin"] = "caf\xe9";
  event["params"]["request"]["headers"]["X-Wide"] = Utf16(u"\u00e9");
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(EngineCbor(event), &pause));
  EXPECT_EQ(pause.request_id, "job-1.0");
  EXPECT_EQ(pause.session_id, "S1");
  EXPECT_EQ(pause.frame_id, "F1");
  EXPECT_EQ(pause.resource_type, "Document");
  EXPECT_EQ(pause.redirected_request_id, "job-0.0");
  // The fragment arrives as a separate member and is appended to the URL.
  EXPECT_EQ(pause.url, "https://a.test/x#f");
  EXPECT_EQ(pause.method, "POST");
  // No member of the response is in the event, and that alone makes it a request stage.
  EXPECT_FALSE(pause.response_stage);
  // The same letter arrives in three ways: as UTF-8 it stays two bytes, as the lone byte e9 it is
  // left alone, and as UTF-16 it is converted to the two bytes.
  EXPECT_EQ(pause.request_headers, (HeaderList{{"Zeta", "1"},
                                               {"Accept", "*/*"},
                                               {"Content-Id", "\xc3\xa9\"q"},
                                               {"X-Bin", "caf\xe9"},
                                               {"X-Wide", "\xc3\xa9"}}));
}

TEST(FetchPauseTest, AResponseStageKeepsDuplicatesCaseAndOrder) {
  // Response headers come as a list of name and value pairs, so a name may repeat. The last pair
  // has its value first: the parser can't count on the name coming before it.
  const std::string text =
      Engine(R"({"method":"Fetch.requestPaused","params":{"requestId":"job-2.0",
    "request":{"url":"https://a.test/","method":"GET","headers":{}},"responseStatusCode":404,
    "responseStatusText":"Not Found","responseHeaders":[{"name":"content-id","value":"a"},
    {"name":"Content-Id","value":"b"},{"value":"c\u00e9","name":"Content-Id"}]}})");
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(text, &pause));
  EXPECT_TRUE(pause.response_stage);
  EXPECT_EQ(pause.response_status, 404);
  EXPECT_EQ(pause.response_status_text, "Not Found");
  EXPECT_EQ(pause.response_headers,
            (HeaderList{{"content-id", "a"}, {"Content-Id", "b"}, {"Content-Id", "c\xc3\xa9"}}));
}

TEST(FetchPauseTest, ANetworkErrorIsAResponseStageWithItsReason) {
  FetchPause pause;
  // Neither a method nor a request or session is given, so the request id is the only one of these
  // the parser insists on.
  ASSERT_TRUE(ParseFetchPause(
      Engine(R"({"params":{"requestId":"j","responseErrorReason":"ConnectionRefused"}})"), &pause));
  // An error reason marks the response stage by itself, with no status code beside it.
  EXPECT_TRUE(pause.response_stage);
  EXPECT_EQ(pause.response_error_reason, "ConnectionRefused");
}

TEST(FetchPauseTest, ALoneSurrogateIsReadAsAReplacementNotARequestLeftPaused) {
  ordered_json event =
      ordered_json::parse(R"({"method":"Fetch.requestPaused","params":{"requestId":"j1","request":)"
                          R"({"url":"https://a.test/","urlFragment":"","headers":{"X":"1"}}}})");
  // A high surrogate with no low one after it has no UTF-8 form. It becomes U+FFFD, the bytes ef
  // bf bd, and the rest of the event is still read, so the request id needed for a reply is not
  // lost.
  event["params"]["request"]["urlFragment"] = Utf16(u"#\xd800");
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(EngineCbor(event), &pause));
  EXPECT_EQ(pause.request_id, "j1");
  EXPECT_EQ(pause.url, "https://a.test/#\xef\xbf\xbd");
}

TEST(FetchPauseTest, BrokenOrIdlessMessagesAreRefused) {
  const std::string whole = Engine(R"({"params":{"requestId":"j"}})");
  // The bytes must be exactly one framed map with an id: one byte less, one more, a list at the
  // top, a missing requestId and a map without its envelope are all refused.
  for (const std::string& bytes :
       {std::string(), std::string("{"), whole.substr(0, whole.size() - 1), whole + "\xf6",
        Engine("[1,2]"), Engine(R"({"params":{"request":{}}})"), std::string("\xbf\xff")}) {
    FetchPause pause;
    EXPECT_FALSE(ParseFetchPause(bytes, &pause)) << ::testing::PrintToString(bytes);
  }
}

TEST(FetchPauseTest, RepliesAreMapsWithOnlyWhatChangedAndHeaderBytesAsTheyAre) {
  // The name with a quote and the value with a backslash and a newline would need escapes in JSON
  // text; in CBOR they go out as plain bytes. "A" is there twice to show that both entries are
  // sent.
  const HeaderList headers = {
      {"A", "1"}, {"A", "2"}, {"Q\"", "\\\n\xc3\xa9"}, {"X-Bin", "caf\xe9"}};
  struct Case {
    const char* what;
    std::string text;
    json expected;
  };
  // A null header pointer leaves "headers" out of the reply, and url and method are left out when
  // not passed. The test expects no empty members in their place.
  const Case cases[] = {
      {"unchanged", ContinueRequestParams("j\"1", nullptr), {{"requestId", "j\"1"}}},
      {"headers",
       ContinueRequestParams("j", &headers),
       {{"requestId", "j"},
        {"headers",
         {{{"name", "A"}, {"value", "1"}},
          {{"name", "A"}, {"value", "2"}},
          {{"name", "Q\""}, {"value", "\\\n\xc3\xa9"}},
          {{"name", "X-Bin"}, {"value", "caf\xe9"}}}}}},
      {"url and method",
       ContinueRequestParams("j", nullptr, "https://b.test/", "PUT"),
       {{"requestId", "j"}, {"url", "https://b.test/"}, {"method", "PUT"}}},
      {"fail", FailRequestParams("j", "Aborted"), {{"requestId", "j"}, {"errorReason", "Aborted"}}},
  };
  for (const Case& c : cases) {
    // Plain json sorts its keys, so the order of a reply's members is not compared; the order of
    // the header list is.
    EXPECT_EQ(DecodeFramed(c.text), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace cefrt::devtools
