// The page coming back by itself: the start page after the renderer ends or hangs, and the
// failed address tried again behind the error page, each on waits that grow. Time is the
// double's clock.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeFrame;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

constexpr char kStartUrl[] = QUINTAR_START_URL;
constexpr char kFailedUrl[] = "https://viewer.quintar.example/aurelith/next";
constexpr int64_t kMinute = 60000;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Counts the answers the handler gives to an unresponsive renderer.
class CountingCallback : public CefUnresponsiveProcessCallback {
 public:
  void Wait() override { ++waits; }
  void Terminate() override { ++terminates; }
  int waits = 0;
  int terminates = 0;

  IMPLEMENT_REFCOUNTING(CountingCallback);
};

class RecoveryTest : public ShellTest {
 public:  // the cases' events below call the helpers
  void SetUp() override {
    ShellTest::SetUp();
    handler_ = new SimpleHandler(/*is_alloy_style=*/true);
    browser_ = new FakeBrowser(1);
    sub_frame_ = new FakeFrame(browser_.get(), /*is_main=*/false);
    if (!capturing_) testing::internal::CaptureStderr();
    capturing_ = true;
  }
  void TearDown() override {
    if (capturing_) StderrLines();
    handler_ = nullptr;
    ShellTest::TearDown();
  }
  // A case of a table starts afresh.
  void Restart() {
    TearDown();
    SetUp();
  }

  std::vector<std::string> StderrLines() {
    capturing_ = false;
    return Lines(testing::internal::GetCapturedStderr());
  }
  const std::vector<std::string>& main_loads() const {
    return browser_->main_frame()->loaded_urls();
  }
  void Killed() {
    handler_->OnRenderProcessTerminated(browser_.get(), TS_PROCESS_WAS_KILLED, 9,
                                        "renderer killed (signal 9)");
  }
  void MainFrameFails() {
    handler_->OnLoadError(browser_.get(), browser_->main_frame().get(), ERR_CONNECTION_REFUSED,
                          "net::ERR_CONNECTION_REFUSED", kFailedUrl);
  }
  void MainFrameLoads(const std::string& url) {
    browser_->main_frame()->set_url(url);
    handler_->OnLoadEnd(browser_.get(), browser_->main_frame().get(), 200);
  }
  // Asserts that the next load of the main frame comes exactly |wait_ms| from now, and is |url|.
  void ExpectLoadAfter(int64_t wait_ms, const std::string& url) {
    const size_t before = main_loads().size();
    if (wait_ms > 0) {
      runtime().AdvanceTime(wait_ms - 1);
      ASSERT_EQ(before, main_loads().size()) << "loaded before " << wait_ms << " ms";
    }
    runtime().AdvanceTime(wait_ms > 0 ? 1 : 0);
    ASSERT_EQ(before + 1, main_loads().size()) << "nothing loaded after " << wait_ms << " ms";
    EXPECT_EQ(url, main_loads().back());
  }

  CefRefPtr<SimpleHandler> handler_;
  CefRefPtr<FakeBrowser> browser_;
  CefRefPtr<FakeFrame> sub_frame_;
  bool capturing_ = false;
};

TEST_F(RecoveryTest, EachRendererEndReloadsTheStartPageLaterWhileTheyRepeatAndAtOnceAfterQuiet) {
  const int64_t waits[] = {0, 2000, 4000, 8000, 16000, 32000, kMinute, kMinute};
  for (const int64_t wait : waits) {
    Killed();
    ExpectLoadAfter(wait, kStartUrl);
  }
  // Two quiet minutes after the last reload: the next end is the first of a new run.
  runtime().AdvanceTime(2 * kMinute);
  Killed();
  ExpectLoadAfter(0, kStartUrl);

  const std::vector<std::string> lines = StderrLines();
  ASSERT_THAT(lines, SizeIs(std::size(waits) + 1));
  EXPECT_EQ("quintar: the page's renderer killed (signal 9); the start page loads again now",
            lines[0]);
  EXPECT_EQ(
      "quintar: the page's renderer killed (signal 9); the start page loads again in 2 s"
      " (fault 2 in a row)",
      lines[1]);
  EXPECT_THAT(lines[7], HasSubstr("again in 60 s (fault 8 in a row)"));
  EXPECT_EQ(lines[0], lines.back());
}

TEST_F(RecoveryTest,
       AnUnresponsivePageIsEndedThirtySecondsAfterItStoppedRespondingUnlessItResponds) {
  const struct {
    const char* name;
    int64_t responds_after_notice_ms;  // -1: never
    int terminates;
  } cases[] = {
      {"never responds", -1, 1},
      {"responds after 10 s more", 10000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    CefRefPtr<CountingCallback> callback = new CountingCallback;
    // The framework tells after 15 s without a response.
    EXPECT_TRUE(handler_->OnRenderProcessUnresponsive(browser_.get(), callback.get()));
    if (c.responds_after_notice_ms >= 0) {
      runtime().AdvanceTime(c.responds_after_notice_ms);
      handler_->OnRenderProcessResponsive(browser_.get());
      runtime().AdvanceTime(kMinute);
    } else {
      runtime().AdvanceTime(15000 - 1);
      EXPECT_EQ(0, callback->terminates) << "ended before 30 s";
      runtime().AdvanceTime(1);
    }
    EXPECT_EQ(c.terminates, callback->terminates);
    EXPECT_EQ(0, callback->waits);
    if (c.terminates) {
      // The runtime reports the renderer it ended like any other end.
      handler_->OnRenderProcessTerminated(browser_.get(), TS_PROCESS_CRASHED, 5,
                                          "renderer crashed (signal 5)");
      ExpectLoadAfter(0, kStartUrl);
      EXPECT_THAT(StderrLines(),
                  ElementsAre("quintar: the page did not respond for 30 s and its renderer was"
                              " ended; the start page loads again now"));
    } else {
      EXPECT_THAT(main_loads(), IsEmpty());
      EXPECT_THAT(StderrLines(), IsEmpty());
    }
  }
}

TEST_F(RecoveryTest, TheErrorPageTriesItsAddressAgainOnGrowingWaitsSayingOnlyWhenTheWaitGrows) {
  MainFrameFails();
  ASSERT_THAT(main_loads(), ElementsAre(StartsWith("data:text/html;base64,")));
  const std::string error_page = main_loads()[0];
  const int64_t waits[] = {3000, 6000, 12000, 24000, 48000, kMinute, kMinute};
  for (const int64_t wait : waits) {
    ExpectLoadAfter(wait, kFailedUrl);
    MainFrameFails();
    // The error page stays exactly as it was.
    EXPECT_EQ(error_page, main_loads().back());
  }
  const std::vector<std::string> lines = StderrLines();
  ASSERT_THAT(lines, SizeIs(6));  // the first, then each wait that grew; no minute after the first
  EXPECT_EQ(std::string("quintar: ") + kFailedUrl +
                " did not load (net::ERR_CONNECTION_REFUSED -102); trying again in 3 s",
            lines[0]);
  EXPECT_THAT(lines[1], HasSubstr("trying again in 6 s after 1 try"));
  EXPECT_THAT(lines[5], HasSubstr("trying again in 60 s after 5 tries"));
}

TEST_F(RecoveryTest, ASubFramesErrorPageIsNotTriedAgain) {
  handler_->OnLoadError(browser_.get(), sub_frame_.get(), ERR_CONNECTION_REFUSED,
                        "net::ERR_CONNECTION_REFUSED", kFailedUrl);
  runtime().AdvanceTime(10 * kMinute);
  EXPECT_THAT(sub_frame_->loaded_urls(), ElementsAre(StartsWith("data:text/html;base64,")));
  EXPECT_THAT(main_loads(), IsEmpty());
  EXPECT_THAT(StderrLines(), IsEmpty());
}

TEST_F(RecoveryTest, TheRetryingEndsWhenTheAddressOrAnotherLoadsOrTheRendererEnds) {
  const struct {
    const char* name;
    void (*event)(RecoveryTest&);
    const char* last_line;  // null: none after the retry's own lines
    const char* last_load;  // what the main frame loaded last
  } cases[] = {
      {"the address loads", [](RecoveryTest& t) { t.MainFrameLoads(kFailedUrl); },
       "quintar: https://viewer.quintar.example/aurelith/next loaded again after 1 try",
       kFailedUrl},
      {"another address loads",
       [](RecoveryTest& t) { t.MainFrameLoads("https://viewer.quintar.example/other"); },
       "quintar: https://viewer.quintar.example/other loaded; https://viewer.quintar.example/"
       "aurelith/next is no longer tried (1 try)",
       kFailedUrl},
      {"the renderer ends", [](RecoveryTest& t) { t.Killed(); },
       "quintar: the page's renderer killed (signal 9); the start page loads again now", kStartUrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    MainFrameFails();
    ExpectLoadAfter(3000, kFailedUrl);
    // The error page's own load is no end of it.
    MainFrameLoads("data:text/html;base64,PGh0bWw+");
    c.event(*this);
    runtime().AdvanceTime(10 * kMinute);
    EXPECT_EQ(c.last_load, main_loads().back());
    EXPECT_EQ(c.last_line, StderrLines().back());
  }
}

}  // namespace
