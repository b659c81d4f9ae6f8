// Reading paused requests from their text, and the replies written as text.
#include "cef/devtools/fetch_pause.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {
namespace {

using nlohmann::json;

TEST(FetchPauseTest, ARequestStageKeepsTheFieldsAndTheHeaderOrder) {
  const std::string text = R"({"method":"Fetch.requestPaused","params":{"requestId":"job-1.0",
    "request":{"url":"https://a.test/x","urlFragment":"#f","method":"POST","postData":"{\"a\":[1]}",
    "headers":{"Zeta":"1","Accept":"*/*","Content-Id":"\u00e9\"q"},"initialPriority":"High"},
    "frameId":"F1","resourceType":"Document","redirectedRequestId":"job-0.0",
    "extra":{"requestId":"nested","headers":{"X":"y"}}},"sessionId":"S1"})";
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(text, &pause));
  EXPECT_EQ(pause.request_id, "job-1.0");
  EXPECT_EQ(pause.session_id, "S1");
  EXPECT_EQ(pause.frame_id, "F1");
  EXPECT_EQ(pause.resource_type, "Document");
  EXPECT_EQ(pause.redirected_request_id, "job-0.0");
  EXPECT_EQ(pause.url, "https://a.test/x#f");
  EXPECT_EQ(pause.method, "POST");
  EXPECT_FALSE(pause.response_stage);
  EXPECT_EQ(pause.request_headers,
            (HeaderList{{"Zeta", "1"}, {"Accept", "*/*"}, {"Content-Id", "\xc3\xa9\"q"}}));
}

// A status code in the params is what makes this a response stage. Response headers come as a
// list, so names that repeat or differ only in case stay separate entries. The third one has its
// value ahead of its name and must read the same.
TEST(FetchPauseTest, AResponseStageKeepsDuplicatesCaseAndOrder) {
  const std::string text = R"({"method":"Fetch.requestPaused","params":{"requestId":"job-2.0",
    "request":{"url":"https://a.test/","method":"GET","headers":{}},"responseStatusCode":404,
    "responseStatusText":"Not Found","responseHeaders":[{"name":"content-id","value":"a"},
    {"name":"Content-Id","value":"b"},{"value":"c","name":"Content-Id"}]}})";
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(text, &pause));
  EXPECT_TRUE(pause.response_stage);
  EXPECT_EQ(pause.response_status, 404);
  EXPECT_EQ(pause.response_status_text, "Not Found");
  EXPECT_EQ(pause.response_headers,
            (HeaderList{{"content-id", "a"}, {"Content-Id", "b"}, {"Content-Id", "c"}}));
}

// An error reason alone is enough for a response stage. The text has no status, request or method,
// and parsing still succeeds because the request id is there.
TEST(FetchPauseTest, ANetworkErrorIsAResponseStageWithItsReason) {
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(
      R"({"params":{"requestId":"j","responseErrorReason":"ConnectionRefused"}})", &pause));
  EXPECT_TRUE(pause.response_stage);
  EXPECT_EQ(pause.response_error_reason, "ConnectionRefused");
}

TEST(FetchPauseTest, ALoneSurrogateIsReadAsAReplacementNotARequestLeftPaused) {
  FetchPause pause;
  ASSERT_TRUE(ParseFetchPause(
      R"({"method":"Fetch.requestPaused","params":{"requestId":"j1","request":)"
      R"({"url":"https://a.test/","urlFragment":"#\ud800","headers":{"X":"1"}}}})",
      &pause));
  EXPECT_EQ(pause.request_id, "j1");
  EXPECT_EQ(pause.url, "https://a.test/#\xef\xbf\xbd");
}

TEST(FetchPauseTest, BrokenOrIdlessTextIsRefused) {
  // The fourth text is valid JSON but has no request id. The last has a readable id but lacks its
  // final brace, and it is refused as well, so ParseFetchPause does not settle for a partial
  // message.
  for (const char* text : {"", "{", "[1,2]", R"({"params":{"request":{}}})",
                           R"({"params":{"requestId":"j"})"}) {
    FetchPause pause;
    EXPECT_FALSE(ParseFetchPause(text, &pause)) << text;
  }
}

TEST(FetchPauseTest, RepliesAreJsonWithOnlyWhatChanged) {
  const HeaderList headers = {{"A", "1"}, {"A", "2"}, {"Q\"", "\\\n\xc3\xa9"}};
  struct Case {
    const char* what;
    std::string text;
    json expected;
  };
  // A null header pointer means the headers are unchanged, so the key is left out altogether. When
  // headers are given, the full list is written as name and value pairs, which keeps both entries
  // named A. The quote, backslash and newline check the escaping.
  const Case cases[] = {
      {"unchanged", ContinueRequestParams("j\"1", nullptr), {{"requestId", "j\"1"}}},
      {"headers", ContinueRequestParams("j", &headers),
       {{"requestId", "j"},
        {"headers",
         {{{"name", "A"}, {"value", "1"}},
          {{"name", "A"}, {"value", "2"}},
          {{"name", "Q\""}, {"value", "\\\n\xc3\xa9"}}}}}},
      {"url and method", ContinueRequestParams("j", nullptr, "https://b.test/", "PUT"),
       {{"requestId", "j"}, {"url", "https://b.test/"}, {"method", "PUT"}}},
      {"fail", FailRequestParams("j", "Aborted"), {{"requestId", "j"}, {"errorReason", "Aborted"}}},
  };
  for (const Case& c : cases) {
    // The text is parsed before comparing, so member order and spacing do not matter, and a reply
    // that is not valid JSON fails here too.
    EXPECT_EQ(json::parse(c.text), c.expected) << c.what << ": " << c.text;
  }
}

}  // namespace
}  // namespace cefrt::devtools
