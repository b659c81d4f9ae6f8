// Paused requests through the client's request handlers, against a scripted engine: what the
// handler sees, on which thread, and what the engine is told.
#include "cef/browser/requests/request_interceptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cef/browser/engine_browsers.h"
#include "include/cef_client.h"
#include "include/cef_request_handler.h"
#include "include/cef_task.h"
#include "tests/browser/browsers_fixture.h"
#include "tests/support/scripted_engine.h"

namespace cefrt {
namespace {

using nlohmann::json;

// Feeds paused-request events to a scripted engine and compares the commands that come back with
// what the client's handler decided. Pause sends a request-stage event and Respond a
// response-stage one under the same request id. HookClient notes each hook call as a Seen and lets
// on_before_ choose the outcome, then Answer waits for the resulting command and returns its
// params. The hooks run off the test thread, so records are copied out under a mutex, and a test
// reads them after the engine's answer has arrived. The browser owner here ignores its
// notifications, as these tests watch only requests.
class NoOwner : public BrowserOwner {
 public:
  void OnNativeWindowFound(x11::WindowId) override {}
  void OnBrowserAvailable(CefRefPtr<CefBrowser>) override {}
  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosing(CefRefPtr<CefBrowser>) override {}
  void OnBrowserDestroyed(CefRefPtr<CefBrowser>) override {}
  CefRefPtr<CefBrowserView> GetBrowserView() override { return nullptr; }
};

// One seen call of a hook.
struct Seen {
  std::string hook;
  std::string url;
  bool on_io = false;
  bool browser = false;
  std::string frame;  // "main", "sub" or "none"
  // Holds the request's headers for the "handler" and "before" hooks, and the response's headers
  // for "response".
  CefRequest::HeaderMap headers;
  // Stays 0 for the two request hooks, which have no response to read it from.
  int status = 0;
  bool response_read_only = false;
};

// Records every hook call; |on_before| decides each OnBeforeResourceLoad.
class HookClient : public CefClient, public CefRequestHandler, public CefResourceRequestHandler {
 public:
  using Decide = std::function<cef_return_value_t(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>)>;

  // One object serves as client, request handler and resource request handler, so a single record
  // list covers the whole path of a request.
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  // Called first for a request. It notes the call, keeps the navigation flag and initiator of the
  // latest request, and passes disable_ out through the reference parameter.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
      bool is_navigation, bool, const CefString& initiator, bool& disable) override {
    Record("handler", browser, frame, request);
    navigation_ = is_navigation;
    initiator_ = initiator.ToString();
    disable = disable_;
    return this;
  }
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefCallback> callback) override {
    Record("before", browser, frame, request);
    // An empty on_before_ tests false, so a case with a null decision lets the request go on
    // untouched.
    return on_before_ ? on_before_(request, callback) : RV_CONTINUE;
  }
  bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response) override {
    Seen& seen = Record("response", browser, frame, request);
    std::lock_guard<std::mutex> lock(mu_);
    // Record has just filled this map with the request's headers. Clearing it leaves only what the
    // server sent, which is what the order test compares.
    seen.headers.clear();
    response->GetHeaderMap(seen.headers);
    seen.status = response->GetStatus();
    seen.response_read_only = response->IsReadOnly();
    // False tells the caller that the handler changed nothing and the response may proceed.
    return false;
  }

  // Returns a copy made under the lock, so a test can walk the list while hooks on another thread
  // still append to it.
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }

  Decide on_before_;
  bool disable_ = false;
  bool navigation_ = false;
  std::string initiator_;

 private:
  // Builds the entry before taking the lock, so the mutex covers only the append and not the calls
  // into the request and frame.
  Seen& Record(const char* hook, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
               CefRefPtr<CefRequest> request) {
    Seen seen;
    seen.hook = hook;
    seen.url = request->GetURL().ToString();
    // Either proof is enough: the public thread check, or a match with the thread id that the
    // fixture took from the IO loop.
    seen.on_io = CefCurrentlyOn(TID_IO) || io_thread_ == std::this_thread::get_id();
    seen.browser = browser != nullptr;
    seen.frame = frame ? (frame->IsMain() ? "main" : "sub") : "none";
    request->GetHeaderMap(seen.headers);
    std::lock_guard<std::mutex> lock(mu_);
    seen_.push_back(seen);
    return seen_.back();
  }

 public:
  // Filled by the fixture's constructor from a task on the IO loop, before a request can reach a
  // hook.
  std::thread::id io_thread_;

 private:
  std::mutex mu_;
  std::vector<Seen> seen_;
  IMPLEMENT_REFCOUNTING(HookClient);
};

class RequestInterceptorTest : public BrowsersFixture {
 protected:
  // Learns the IO thread's id by running a task there. The wait is needed twice over: the task
  // refers to the local flag, which must outlive it, and the atomic store makes the id written
  // before it visible to the test thread.
  RequestInterceptorTest() : BrowsersFixture("data:,"), client_(new HookClient) {
    std::atomic<bool> known{false};
    io_.loop().Post([&] {
      client_->io_thread_ = std::this_thread::get_id();
      known = true;
    });
    while (!known) std::this_thread::yield();
  }

  // A created browser on page target T1 (session S1).
  CefRefPtr<BrowserImpl> CreatedBrowser() {
    BrowserCreateParams params;
    params.client = client_.get();
    params.url = "https://start.test/";
    CefRefPtr<BrowserImpl> browser = browsers_.CreateBrowser(params, &owner_);
    AttachUntilStarted("S1", "T1", "page");
    browsers_.OnEngineWindow(7);
    EXPECT_TRUE(PumpUntil([&] { return browser->created(); }));
    return browser;
  }
  void Pause(const std::string& id, const std::string& frame, const std::string& url,
             json headers = {{"Accept", "*/*"}, {"Referer", "https://start.test/"}},
             const std::string& type = "XHR") {
    engine_.Event("Fetch.requestPaused",
                  {{"requestId", id},
                   {"frameId", frame},
                   {"resourceType", type},
                   {"request", {{"url", url}, {"method", "GET"}, {"headers", headers}}}});
  }
  void Respond(const std::string& id, const std::string& frame, json headers) {
    engine_.Event(
        "Fetch.requestPaused",
        {{"requestId", id},
         {"frameId", frame},
         {"resourceType", "XHR"},
         {"request",
          {{"url", "https://start.test/x"}, {"method", "GET"}, {"headers", json::object()}}},
         {"responseStatusCode", 201},
         {"responseStatusText", "Created"},
         {"responseHeaders", headers}});
  }
  // The params of the |n|th (from 1) answer of |method|.
  json Answer(const std::string& method, size_t n = 1) {
    EXPECT_TRUE(engine_.WaitFor(method, "*", n)) << method;
    auto sent = engine_.Commands(method);
    return sent.size() >= n ? sent[n - 1].params : json();
  }

  NoOwner owner_;
  CefRefPtr<HookClient> client_;
};

TEST_F(RequestInterceptorTest, TheEngineIsAskedToPauseEveryRequestAtBothStages) {
  // No browser is created here, so the command must go out without one.
  const json params = Answer("Fetch.enable");
  EXPECT_EQ(params["patterns"], json::parse(R"([{"urlPattern":"*","requestStage":"Request"},
                                                {"urlPattern":"*","requestStage":"Response"}])"));
}

TEST_F(RequestInterceptorTest, WhatTheHandlerWritesBackIsWhatTheEngineIsTold) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  struct Case {
    const char* what;
    HookClient::Decide decide;
    json expected;  // the continueRequest params
  };
  const std::vector<Case> cases = {
      {"nothing touched: no rewrite", nullptr, {{"requestId", "r1"}}},
      {"a new address and method: those alone",
       [](CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>) {
         request->SetURL("https://start.test/moved");
         request->SetMethod("POST");
         return RV_CONTINUE;
       },
       {{"requestId", "r2"}, {"url", "https://start.test/moved"}, {"method", "POST"}}},
      {"the same map written back: no rewrite",
       [](CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>) {
         CefRequest::HeaderMap map;
         request->GetHeaderMap(map);
         request->SetHeaderMap(map);
         return RV_CONTINUE;
       },
       {{"requestId", "r3"}}},
      // The engine sends one header per name, whatever its case: the handler's entry goes.
      {"an entry added after one of the same name: the added one, in its place",
       [](CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>) {
         CefRequest::HeaderMap map;
         request->GetHeaderMap(map);
         map.insert({"Accept", "text/html"});
         request->SetHeaderMap(map);
         return RV_CONTINUE;
       },
       {{"requestId", "r4"}, {"headers", json::parse(R"([{"name":"Accept","value":"text/html"},
                                    {"name":"Referer","value":"https://start.test/"}])")}}},
      {"an entry added before the engine's own in another letter case: the added one",
       [](CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>) {
         CefRequest::HeaderMap map;
         request->GetHeaderMap(map);
         map.insert({"ACCEPT", "text/html"});
         map.insert({"REFERER", "https://a.test/"});
         map.insert({"referer", "https://b.test/"});
         request->SetHeaderMap(map);
         return RV_CONTINUE;
       },
       {{"requestId", "r5"}, {"headers", json::parse(R"([{"name":"ACCEPT","value":"text/html"},
                                    {"name":"referer","value":"https://b.test/"}])")}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    client_->on_before_ = c.decide;
    Pause("r" + std::to_string(n), "T1", "https://start.test/" + std::to_string(n));
    EXPECT_EQ(Answer("Fetch.continueRequest", n), c.expected) << c.what;
  }
  const std::vector<Seen> seen = client_->seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(client_->initiator_, "https://start.test");
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.on_io) << s.hook;
    EXPECT_TRUE(s.browser) << s.hook;
    EXPECT_EQ(s.frame, "main") << s.hook;
  }
}

TEST_F(RequestInterceptorTest, TheResponseKeepsTheServersOrderAndGoesOnUnchanged) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  Pause("r1", "T1", "https://start.test/x");
  Answer("Fetch.continueRequest");
  Respond("r1", "T1", json::parse(R"([{"name":"Content-Id","value":"first"},
      {"name":"content-id","value":"lower"},{"name":"Content-Id","value":"second"}])"));
  EXPECT_EQ(Answer("Fetch.continueRequest", 2), json({{"requestId", "r1"}}));
  const std::vector<Seen> seen = client_->seen();
  ASSERT_EQ(seen.back().hook, "response");
  EXPECT_EQ(seen.back().status, 201);
  EXPECT_TRUE(seen.back().response_read_only);
  const CefResponse::HeaderMap expected = {
      {"Content-Id", "first"}, {"Content-Id", "second"}, {"content-id", "lower"}};
  EXPECT_EQ(seen.back().headers, expected);
  // One handler per request, asked at its request stage only.
  EXPECT_EQ(
      std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.hook == "handler"; }),
      1);
}

// Header bytes are Latin-1 code points to the client, one per byte, as browsers read them:
// bytes that are no UTF-8 survive the way through the client and back to the engine.
TEST_F(RequestInterceptorTest, HeaderBytesReachTheClientAsLatin1AndTheEngineWhole) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  CefRequest::HeaderMap handed;
  client_->on_before_ = [&handed](CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>) {
    request->GetHeaderMap(handed);
    CefRequest::HeaderMap map = handed;
    map.insert({CefString(u"Content-Id"), CefString(u"r\u00e9s")});
    map.insert({CefString(u"X-Wide"), CefString(u"\u20ac")});  // Beyond Latin-1: as UTF-8.
    request->SetHeaderMap(map);
    return RV_CONTINUE;
  };
  Pause("r1", "T1", "https://start.test/x", {{"X-Bin", "caf\xe9"}, {"X-Utf8", "caf\xc3\xa9"}});
  const json sent = Answer("Fetch.continueRequest");
  const CefRequest::HeaderMap expected_handed = {
      {CefString(u"X-Bin"), CefString(u"caf\u00e9")},
      {CefString(u"X-Utf8"), CefString(u"caf\u00c3\u00a9")}};
  EXPECT_EQ(handed, expected_handed);
  ASSERT_TRUE(sent.contains("headers"));
  std::map<std::string, std::string> wire;
  for (const json& entry : sent["headers"]) wire[entry["name"]] = entry["value"];
  const std::map<std::string, std::string> expected_wire = {{"Content-Id", "r\xe9s"},
                                                            {"X-Bin", "caf\xe9"},
                                                            {"X-Utf8", "caf\xc3\xa9"},
                                                            {"X-Wide", "\xe2\x82\xac"}};
  EXPECT_TRUE(wire == expected_wire);
  Respond("r1", "T1", json::array({{{"name", "Content-Id"}, {"value", "r\xe9s"}}}));
  Answer("Fetch.continueRequest", 2);
  const std::vector<Seen> seen = client_->seen();
  ASSERT_EQ(seen.back().hook, "response");
  const CefResponse::HeaderMap expected_response = {
      {CefString(u"Content-Id"), CefString(u"r\u00e9s")}};
  EXPECT_EQ(seen.back().headers, expected_response);
}

TEST_F(RequestInterceptorTest, ACancelOrDisabledHandlingFailsTheRequestAsAborted) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  client_->on_before_ = [](CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) { return RV_CANCEL; };
  Pause("r1", "T1", "https://start.test/1");
  EXPECT_EQ(Answer("Fetch.failRequest"), json({{"requestId", "r1"}, {"errorReason", "Aborted"}}));
  client_->disable_ = true;
  Pause("r2", "T1", "https://start.test/2");
  EXPECT_EQ(Answer("Fetch.failRequest", 2),
            json({{"requestId", "r2"}, {"errorReason", "Aborted"}}));
  EXPECT_TRUE(engine_.Commands("Fetch.continueRequest").empty());
}

TEST_F(RequestInterceptorTest, ALaterAnswerHoldsOnlyItsOwnRequest) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  CefRefPtr<CefCallback> held;
  client_->on_before_ = [&](CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
    if (request->GetURL().ToString() != "https://start.test/slow") return RV_CONTINUE;
    request->SetHeaderByName("X-Later", "1", true);
    held = callback;
    return RV_CONTINUE_ASYNC;
  };
  Pause("slow", "T1", "https://start.test/slow", json::object());
  Pause("fast", "T1", "https://start.test/fast");
  EXPECT_EQ(Answer("Fetch.continueRequest"), json({{"requestId", "fast"}}));
  std::thread([held] {
    held->Continue();
    held->Continue();
  }).join();
  EXPECT_EQ(Answer("Fetch.continueRequest", 2),
            json::parse(R"({"requestId":"slow","headers":[{"name":"X-Later","value":"1"}]})"));
  // The second Continue has run on the IO thread, and all it could send has arrived.
  IoBarrier();
  EngineHasAllSent();
  EXPECT_EQ(engine_.Commands("Fetch.continueRequest").size(), 2u);
}

TEST_F(RequestInterceptorTest, RequestsKnowTheirBrowserAndFrameWhereTheEngineDoes) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  // A worker runs from the reader thread at once.
  AttachUntilStarted("W1", "WORKER", "service_worker", "S1");
  // Known from the engine's report alone: the UI thread does not run from here on.
  engine_.Event("Page.frameAttached", {{"frameId", "SUB"}, {"parentFrameId", "T1"}}, "S1");
  struct Case {
    const char* frame_id;
    bool browser;
    const char* frame;
  };
  const Case cases[] = {
      {"T1", true, "main"},
      {"SUB", true, "sub"},
      {"WORKER", false, "none"},  // a worker's own request: the browser's client, no browser
      {"UNKNOWN", false, "none"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Pause("r" + std::to_string(++n), c.frame_id, "https://start.test/" + std::string(c.frame_id));
    Answer("Fetch.continueRequest", n);
    const Seen seen = client_->seen().back();
    EXPECT_EQ(seen.browser, c.browser) << c.frame_id;
    EXPECT_EQ(seen.frame, c.frame) << c.frame_id;
  }
}

TEST_F(RequestInterceptorTest, ADocumentsNetworkErrorGoesToItsBrowserAndOnAsTheEngineSaid) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  for (const char* type : {"Document", "Image"}) {
    engine_.Event(
        "Fetch.requestPaused",
        {{"requestId", type},
         {"frameId", "T1"},
         {"resourceType", type},
         {"request",
          {{"url", "https://down.test/"}, {"method", "GET"}, {"headers", json::object()}}},
         {"responseErrorReason", "ConnectionRefused"}});
  }
  // The document's error waits for the UI thread, the image's is answered on the IO thread: the
  // two answers may come in either order.
  ASSERT_TRUE(PumpUntil([&] { return engine_.Commands("Fetch.failRequest").size() == 2; }));
  std::set<std::string> failed;
  for (const auto& command : engine_.Commands("Fetch.failRequest")) {
    EXPECT_EQ(command.params.value("errorReason", ""), "ConnectionRefused");
    failed.insert(command.params.value("requestId", ""));
  }
  EXPECT_EQ(failed, (std::set<std::string>{"Document", "Image"}));
  for (const Seen& s : client_->seen()) EXPECT_NE(s.hook, "response");
}

TEST_F(RequestInterceptorTest, ADocumentsRedirectOutOfTheWebFailsAndOtherRedirectsGoOn) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  const auto redirect = [&](const std::string& id, const std::string& type,
                            const std::string& location) {
    engine_.Event(
        "Fetch.requestPaused",
        {{"requestId", id},
         {"frameId", "T1"},
         {"resourceType", type},
         {"request",
          {{"url", "https://start.test/go"}, {"method", "GET"}, {"headers", json::object()}}},
         {"responseStatusCode", 302},
         {"responseStatusText", "Found"},
         {"responseHeaders", {{{"name", "Location"}, {"value", location}}}}});
  };
  redirect("out", "Document", "file:///etc/passwd");
  redirect("on", "Document", "/next");
  redirect("image", "Image", "file:///etc/passwd");
  // With no load handler to show a page of its own, the request fails as the engine's own.
  ASSERT_TRUE(PumpUntil([&] { return !engine_.Commands("Fetch.failRequest").empty(); }));
  EXPECT_EQ(engine_.Commands("Fetch.failRequest")[0].params,
            json({{"requestId", "out"}, {"errorReason", "Failed"}}));
  ASSERT_TRUE(PumpUntil([&] { return engine_.Commands("Fetch.continueRequest").size() == 2; }));
  std::set<std::string> continued;
  for (const auto& command : engine_.Commands("Fetch.continueRequest")) {
    continued.insert(command.params.value("requestId", ""));
  }
  EXPECT_EQ(continued, (std::set<std::string>{"on", "image"}));
}

TEST_F(RequestInterceptorTest, RequestsTheEngineEndedAreForgottenAndALongPollKeepsItsResponse) {
  // As the engine answers: a request it still holds between its stages cannot give its body
  // yet; one it ended (aborted after its request stage) is unknown.
  engine_.AnswerWith("Fetch.getResponseBody", [](const testing::SentCommand& command) {
    if (command.params.value("requestId", "") == "poll") {
      return json{{"error",
                   {{"code", -32000},
                    {"message",
                     "Can only get response body on requests captured "
                     "after headers received."}}}};
    }
    return json{{"error", {{"code", -32602}, {"message", "Invalid InterceptionId."}}}};
  });
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  Pause("poll", "T1", "https://start.test/poll");
  // More aborted requests than any bound a table without sweeps could keep.
  constexpr int kAborted = 5000;
  for (int i = 0; i < kAborted; ++i) {
    Pause("a" + std::to_string(i), "T1", "https://start.test/a");
  }
  ASSERT_TRUE(
      engine_.WaitFor("Fetch.continueRequest", "*", kAborted + 1, std::chrono::seconds(30)));
  Respond("poll", "T1", json::parse(R"([{"name":"Content-Id","value":"late"}])"));
  ASSERT_TRUE(engine_.WaitFor("Fetch.continueRequest", "*", kAborted + 2));
  const Seen last = client_->seen().back();
  EXPECT_EQ(last.hook, "response");
  EXPECT_EQ(last.url, "https://start.test/poll");

  // Each ended request was asked about once; the long poll each time a sweep came.
  std::map<std::string, int> asked;
  for (const auto& command : engine_.Commands("Fetch.getResponseBody")) {
    ++asked[command.params.value("requestId", "")];
  }
  // How many were swept by now depends on how soon the answers came; the first sweep did.
  EXPECT_GE(asked.size(), RequestInterceptor::kFirstSweep);
  EXPECT_GT(asked["poll"], 0);
  for (const auto& [id, times] : asked) EXPECT_LE(times, id == "poll" ? kAborted : 1) << id;
}

}  // namespace
}  // namespace cefrt
