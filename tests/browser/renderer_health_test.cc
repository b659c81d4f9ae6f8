// A page's renderer ending and hanging, against a scripted engine: the client hears the end
// once with the engine's reason, hears a renderer that stops answering probes, and can end it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "tests/browser/browsers_fixture.h"

namespace cefrt {
namespace {

constexpr char kPlaceholder[] = "data:text/html,placeholder";
constexpr x11::WindowId kWindow = 42;

// Counts the renderer callbacks it gets and keeps the last unresponsive notice's callback.
class RendererClient : public CefClient, public CefRequestHandler {
 public:
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t status,
                                 int error_code, const CefString& error_string) override {
    ends.push_back(std::to_string(status) + " " + std::to_string(error_code) + " " +
                   error_string.ToString());
  }
  bool OnRenderProcessUnresponsive(CefRefPtr<CefBrowser>,
                                   CefRefPtr<CefUnresponsiveProcessCallback> callback) override {
    ++unresponsive;
    last_callback = callback;
    return true;
  }
  void OnRenderProcessResponsive(CefRefPtr<CefBrowser>) override { ++responsive; }

  std::vector<std::string> ends;
  int unresponsive = 0;
  int responsive = 0;
  CefRefPtr<CefUnresponsiveProcessCallback> last_callback;

  IMPLEMENT_REFCOUNTING(RendererClient);
};

class RendererHealthTest : public BrowsersFixture {
 protected:
  RendererHealthTest() : BrowsersFixture(kPlaceholder), client_(new RendererClient) {
    BrowserServices& services = browsers_.services();
    services.unresponsive_after_ms = 150;
    services.hang_probe_interval_ms = 10;
    services.renderer_end_grace_ms = 300;
    services.end_renderers = [this] { ++renderer_kills_; };
  }
  // The callback holds its browser, which holds this client: let go of it.
  ~RendererHealthTest() override { client_->last_callback = nullptr; }

  CefRefPtr<BrowserImpl> CreatedBrowser() {
    BrowserCreateParams params;
    params.client = client_.get();
    params.url = "https://start.test/";
    CefRefPtr<BrowserImpl> browser = browsers_.CreateBrowser(params, nullptr);
    AttachUntilStarted("S1", "T1", "page");
    browsers_.OnEngineWindow(kWindow);
    EXPECT_TRUE(PumpUntil([&] { return browser->created(); }));
    EXPECT_TRUE(Sent("Page.navigate", "S1"));  // the start address
    return browser;
  }
  // The renderer stops answering: the next probe, and every reply after it, is held.
  void Hang() {
    engine_.HoldReplies("Runtime.evaluate");
    ASSERT_TRUE(PumpUntil([&] { return client_->unresponsive == 1; }));
  }
  // Runs the UI loop for |ms|: what must not happen has had its chance.
  void PumpFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }
  void Crashed(const char* status, int code, const char* target = "T1") {
    engine_.Event("Target.targetCrashed",
                  {{"targetId", target}, {"status", status}, {"errorCode", code}});
  }

  CefRefPtr<RendererClient> client_;
  std::atomic<int> renderer_kills_{0};
};

TEST_F(RendererHealthTest, TheEnginesReportOfTheEndReachesTheClientOnceWithItsReason) {
  const struct {
    const char* status;
    int code;
    const char* heard;
  } cases[] = {
      {"killed", 9, "1 9 renderer killed (signal 9)"},
      {"crashed", 11, "2 11 renderer crashed (signal 11)"},
      {"oom", 0, "3 0 renderer out of memory (code 0)"},
      {"abnormal", 1, "0 1 renderer exited abnormally (code 1)"},
      {"some new word", 3, "0 3 renderer ended: some new word (code 3)"},
  };
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    const size_t blanks = engine_.Commands("Page.navigate", "S1").size();
    // The session's own word of the crash comes first and is no second report.
    engine_.Event("Inspector.targetCrashed", nlohmann::json::object(), "S1");
    Crashed(c.status, c.code);
    Crashed(c.status, c.code, "another target");
    expected.push_back(c.heard);
    ASSERT_TRUE(Sent("Page.navigate", "S1", blanks + 1)) << c.status;
    Barrier();
    EXPECT_EQ(client_->ends, expected);
    // The engine's own crash page, with links out, is covered at once.
    EXPECT_EQ(engine_.Commands("Page.navigate", "S1").back().params["url"], "about:blank");
  }
}

TEST_F(RendererHealthTest, ARendererThatStopsAnsweringIsToldOnceAndAgainOnlyAfterWait) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  Hang();
  PumpFor(400);
  EXPECT_EQ(client_->unresponsive, 1) << "told again without a Wait";
  client_->last_callback->Wait();
  ASSERT_TRUE(PumpUntil([&] { return client_->unresponsive == 2; }));
  engine_.ReleaseReplies();
  ASSERT_TRUE(PumpUntil([&] { return client_->responsive == 1; }));
  // An answer to a notice that is over does nothing.
  client_->last_callback->Terminate();
  PumpFor(400);
  EXPECT_TRUE(engine_.Commands("Page.crash").empty());
  EXPECT_EQ(client_->responsive, 1);
  EXPECT_EQ(client_->unresponsive, 2);
}

TEST_F(RendererHealthTest, APageHeldByItsDialogIsNoHang) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  engine_.Event("Page.javascriptDialogOpening", {{"type", "alert"}, {"message", "hi"}}, "S1");
  Barrier();
  engine_.HoldReplies("Runtime.evaluate");
  PumpFor(400);
  EXPECT_EQ(client_->unresponsive, 0);
  engine_.Event("Page.javascriptDialogClosed", {{"result", true}}, "S1");
  // Still silent once the dialog is gone: a full wait, then the notice.
  ASSERT_TRUE(PumpUntil([&] { return client_->unresponsive == 1; }));
  engine_.ReleaseReplies();
}

class TerminateTest : public RendererHealthTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TerminateTest, EndsTheRendererAndKillsItsProcessesOnlyIfItDidNotEnd) {
  const bool engine_ends_it = GetParam();
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  Hang();
  client_->last_callback->Terminate();
  ASSERT_TRUE(Sent("Page.crash", "S1"));
  if (engine_ends_it) Crashed("crashed", 5);
  PumpFor(600);
  EXPECT_EQ(renderer_kills_, engine_ends_it ? 0 : 1);
  EXPECT_EQ(client_->ends.size(), engine_ends_it ? 1u : 0u);
  engine_.ReleaseReplies();
}

INSTANTIATE_TEST_SUITE_P(PageCrash, TerminateTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "EndsIt" : "DoesNotEndIt");
});

}  // namespace
}  // namespace cefrt
