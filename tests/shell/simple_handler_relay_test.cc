// The "Content-Id" relay from responses into later requests, on the IO thread.
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;

typedef std::vector<std::pair<std::u16string, std::u16string>> Headers;  // in map order

// HeaderMap is a multimap, so a repeated name keeps both entries, in the order in which they were
// inserted.
CefRequest::HeaderMap ToMap(const Headers& headers) {
  CefRequest::HeaderMap map;
  for (const auto& header : headers) map.insert({header.first, header.second});
  return map;
}

// The result is sorted by name, with capitals before small letters: "Content-Id" comes before
// "content-id", however the headers were first listed.
Headers FromMap(const CefRequest::HeaderMap& map) {
  Headers headers;
  for (const auto& entry : map)
    headers.push_back({entry.first.ToString16(), entry.second.ToString16()});
  return headers;
}

// Takes requests and responses alike, since both offer a HeaderMap type and GetHeaderMap().
template <typename T>
Headers HeadersOf(CefRefPtr<T> object) {
  typename T::HeaderMap map;
  object->GetHeaderMap(map);
  return FromMap(map);
}

// Counts its calls: the relay never continues or cancels asynchronously.
class CountingCallback : public CefCallback {
 public:
  void Continue() override { ++calls; }
  void Cancel() override { ++calls; }
  int calls = 0;

 private:
  IMPLEMENT_REFCOUNTING(CountingCallback);
};

struct RelayCase {
  const char* name;
  std::vector<Headers> responses;  // delivered in this order before the requests
  Headers request;                 // what each of two later requests carries
  Headers sent;                    // in map order: what each carries once the handler let it go
};

void PrintTo(const RelayCase& c, std::ostream* os) {
  *os << c.name;
}

class RelayTest : public ShellTestWithParam<RelayCase> {};

TEST_P(RelayTest, LaterRequestsCarryTheLastValueSeen) {
  const RelayCase& c = GetParam();
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(/*is_alloy_style=*/true);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  CefRefPtr<CountingCallback> callback = new CountingCallback;

  runtime().RunOnIoThread([&] {
    // An empty list skips this loop, so the requests below then meet a handler that has seen no
    // response.
    for (const Headers& headers : c.responses) {
      CefRefPtr<CefResponse> response = CefResponse::Create();
      // The check below compares with the headers passed through a map, not with the list itself:
      // {"content-id", "CONTENT-ID"} would come back in the opposite order.
      response->SetHeaderMap(ToMap(headers));
      // Requests no page made come without a browser or frame, and are treated the same.
      EXPECT_FALSE(handler->OnResourceResponse(nullptr, nullptr, CefRequest::Create(), response));
      // The response goes on as it came.
      EXPECT_EQ(FromMap(ToMap(headers)), HeadersOf(response));
    }
    // Two requests to different hosts: the stored value is neither used up by the first request
    // nor tied to one site.
    for (const char* url : {"https://viewer.quintar.example/a", "https://other.example/b"}) {
      SCOPED_TRACE(url);
      CefRefPtr<CefRequest> request = CefRequest::Create();
      request->SetURL(url);
      request->SetHeaderMap(ToMap(c.request));
      // RV_CONTINUE lets the request go on at once, so the callback has no part to play; the count
      // after the IO block confirms that.
      EXPECT_EQ(RV_CONTINUE, handler->OnBeforeResourceLoad(browser.get(), browser->GetMainFrame(),
                                                           request, callback.get()));
      // The second request starts from the same headers as the first, so a value that had been
      // added twice would show up here.
      EXPECT_EQ(c.sent, HeadersOf(request));
      EXPECT_EQ(url, request->GetURL().ToString());
    }
  });
  EXPECT_EQ(0, callback->calls);
}

const Headers kAccept = {{u"Accept", u"text/html"}};
const Headers kAcceptAbc = {{u"Accept", u"text/html"}, {u"Content-Id", u"abc"}};
// U+1F600 takes two UTF-16 units, so a surrogate pair has to survive the trip too.
const std::u16string kNonAscii = u"\u00e9t\u00e9-\u2713-\U0001F600";

// The stored value is added to the request's headers and replaces none of them. In
// "RequestsOwnHeaderStaysFirst" the request already has "mine", "abc" is inserted after it under
// the same name, and "content-id" sorts behind both. An empty value takes the stored one away:
// after "abc" and then "", a request carries just its Accept header, not an empty Content-Id. A
// response that lacks the exact name leaves the stored value alone, as the two "xyz" headers show.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelayTest,
    testing::Values(
        RelayCase{"BeforeAnyResponse", {}, kAccept, kAccept},
        RelayCase{"ResponseWithoutTheHeader", {{{u"Server", u"site"}}}, kAccept, kAccept},
        RelayCase{
            "AfterAbc", {{{u"Content-Id", u"abc"}, {u"Server", u"site"}}}, kAccept, kAcceptAbc},
        RelayCase{
            "RequestWithoutHeaders", {{{u"Content-Id", u"abc"}}}, {}, {{u"Content-Id", u"abc"}}},
        RelayCase{"LowerCaseNameIsNotTheHeader", {{{u"content-id", u"abc"}}}, kAccept, kAccept},
        RelayCase{"LowerCaseNameLeavesTheStoredValue",
                  {{{u"Content-Id", u"abc"}}, {{u"content-id", u"xyz"}, {u"CONTENT-ID", u"xyz"}}},
                  kAccept,
                  kAcceptAbc},
        RelayCase{"FirstOfTwoHeadersWins",
                  {{{u"Content-Id", u"first"}, {u"Content-Id", u"second"}}},
                  kAccept,
                  {{u"Accept", u"text/html"}, {u"Content-Id", u"first"}}},
        RelayCase{"LaterResponseReplaces",
                  {{{u"Content-Id", u"abc"}}, {{u"Content-Id", u"def"}}},
                  kAccept,
                  {{u"Accept", u"text/html"}, {u"Content-Id", u"def"}}},
        RelayCase{"EmptyValueClears",
                  {{{u"Content-Id", u"abc"}}, {{u"Content-Id", u""}}},
                  kAccept,
                  kAccept},
        RelayCase{"EmptyThenNewValue",
                  {{{u"Content-Id", u"abc"}}, {{u"Content-Id", u""}}, {{u"Content-Id", u"ghi"}}},
                  kAccept,
                  {{u"Accept", u"text/html"}, {u"Content-Id", u"ghi"}}},
        RelayCase{"RequestsOwnHeaderStaysFirst",
                  {{{u"Content-Id", u"abc"}}},
                  {{u"Content-Id", u"mine"}, {u"content-id", u"low"}},
                  {{u"Content-Id", u"mine"}, {u"Content-Id", u"abc"}, {u"content-id", u"low"}}},
        RelayCase{"NonAsciiComesBackUnchanged",
                  {{{u"Content-Id", kNonAscii}}},
                  kAccept,
                  {{u"Accept", u"text/html"}, {u"Content-Id", kNonAscii}}}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

}  // namespace
