// The browsers of one engine against a scripted engine on a real pipe: no display, no Chromium.
#include "cef/browser/engine_browsers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cef/browser/hooks/page_observer_hook.h"
#include "cef/browser/page/browser_host_impl.h"
#include "include/cef_client.h"
#include "tests/browser/browsers_fixture.h"
#include "tests/support/scripted_engine.h"

namespace cefrt {
namespace {

// Handed to the browsers as their placeholder address. A commit of it does not count as a
// document, which the going-back test relies on.
constexpr char kPlaceholder[] = "data:text/html,placeholder";
constexpr char kStartUrl[] = "https://start.test/";
// Any number would do: no X server is involved, and FakeWindows only records what it is told. The
// tests use 77 for a second window of the engine.
constexpr x11::WindowId kWindow = 42;

using Log = std::vector<std::string>;

// Sent by the client from OnAfterCreated.
constexpr char kCreatedMark[] = "Test.afterCreated";

// Writes the owner's callbacks into a log that the client writes to as well, so that one vector
// shows the order across both. The log is held by reference and has to outlive the owner.
class FakeOwner : public BrowserOwner {
 public:
  explicit FakeOwner(Log& log) : log_(log) {}
  void OnNativeWindowFound(x11::WindowId) override { log_.push_back("owner window"); }
  void OnBrowserAvailable(CefRefPtr<CefBrowser> browser) override {
    available_ = browser;
    log_.push_back("owner available");
  }
  void OnBrowserCreated(CefRefPtr<CefBrowser>) override { log_.push_back("owner created"); }
  void OnBrowserClosing(CefRefPtr<CefBrowser>) override { log_.push_back("owner closing"); }
  void OnBrowserDestroyed(CefRefPtr<CefBrowser>) override {
    // Lets go of the browser, so that the fake does not keep it alive after its end.
    available_ = nullptr;
    log_.push_back("owner destroyed");
  }
  CefRefPtr<CefBrowserView> GetBrowserView() override { return nullptr; }

  // Set from OnBrowserAvailable until OnBrowserDestroyed. FakeClient reads it to learn whether the
  // owner had the browser by the time of OnAfterCreated.
  CefRefPtr<CefBrowser> available_;

 private:
  Log& log_;
};

// Counts every callback it gets, so that a delivery is proved, not inferred.
class FakeClient : public CefClient, public CefLifeSpanHandler, public CefContextMenuHandler {
 public:
  FakeClient(Log& log, FakeOwner& owner, devtools::Connection& connection)
      : log_(log), owner_(owner), connection_(connection) {}

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    // The owner has to be given the browser before the client hears of it. The answer becomes part
    // of the log line, so a test that compares the log checks this as well.
    const bool reachable = owner_.available_ && owner_.available_->IsSame(browser);
    // A mark on the ordered pipe: a navigation sent before this call reaches the engine first.
    connection_.Send(kCreatedMark);
    log_.push_back(std::string("OnAfterCreated") + (reachable ? " reachable" : " unreachable"));
  }
  bool DoClose(CefRefPtr<CefBrowser>) override {
    log_.push_back("DoClose");
    // False lets the close run on to OnBeforeClose; true leaves it pending until the owner reports
    // its own close.
    return do_close_answer_;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { log_.push_back("OnBeforeClose"); }
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url,
                     const CefString& name, cef_window_open_disposition_t disposition, bool gesture,
                     const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                     CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*) override {
    popups_.push_back(url.ToString() + " " + name.ToString() + " " + std::to_string(disposition) +
                      (gesture ? " gesture" : "") + (frame && frame->IsMain() ? " main" : ""));
    return true;
  }
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    ++menus_;
    last_selection_ = params->GetSelectionText().ToString();
    // CEF shows no menu for an empty model, so no choice is waited for.
    model->Clear();
  }

  bool do_close_answer_ = false;
  int menus_ = 0;
  std::vector<std::string> popups_;
  std::string last_selection_;

 private:
  Log& log_;
  FakeOwner& owner_;
  devtools::Connection& connection_;
  IMPLEMENT_REFCOUNTING(FakeClient);
};

// Adds a logging owner and client to the shared set-up. Callbacks run on the test's own thread
// while it pumps, so log_ is read without a lock.
class EngineBrowsersTest : public BrowsersFixture {
 protected:
  EngineBrowsersTest()
      : BrowsersFixture(kPlaceholder),
        owner_(log_),
        client_(new FakeClient(log_, owner_, connection_)) {}

  // Matches a whole line, so "OnAfterCreated" alone would not find "OnAfterCreated reachable".
  bool Logged(const std::string& line) const {
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }

  // Only makes the request. The browser counts as created later, after the test has supplied a
  // page and a window and pumped the UI loop.
  CefRefPtr<BrowserImpl> CreateBrowser(CefRefPtr<CefClient> client, BrowserOwner* owner) {
    BrowserCreateParams params;
    params.client = client;
    params.url = kStartUrl;
    return browsers_.CreateBrowser(params, owner);
  }

  // A browser that has its page (S1, T1) and window and has been created.
  CefRefPtr<BrowserImpl> CreatedBrowser() {
    // gtest's ASSERT macros need a void function. The steps below use EXPECT instead, so a failed
    // step is recorded and the test still goes on with the browser.
    CefRefPtr<BrowserImpl> browser = CreateBrowser(client_.get(), &owner_);
    AttachUntilStarted("S1", "T1", "page");
    browsers_.OnEngineWindow(kWindow);
    EXPECT_TRUE(PumpUntil([&] { return browser->created(); }));
    EXPECT_TRUE(Sent("Page.navigate", "S1"));
    return browser;
  }

  // The frame has the page's target id and no parentId, which makes this a commit of the main
  // frame. It only sends the event; the caller has to pump before it looks for an effect.
  void Navigated(const std::string& url, const std::string& session = "S1") {
    engine_.Event("Page.frameNavigated", {{"frame", {{"id", "T1"}, {"url", url}}}}, session);
  }

  // The "load" milestone of the main frame. Like Navigated it only sends, and the order of the two
  // calls is the order in which the browser sees them.
  void Loaded() {
    engine_.Event("Page.lifecycleEvent", {{"frameId", "T1"}, {"name", "load"}}, "S1");
  }

  // Takes the payload as text, not as JSON, because that is how a binding delivers it and because
  // a test may want to send one of any size or shape.
  void ContextMenuReport(const std::string& session, const std::string& payload) {
    engine_.Event("Runtime.bindingCalled",
                  {{"name", "cefrtContextMenu"}, {"payload", payload}, {"executionContextId", 7}},
                  session);
  }

  // Whether every navigation reached the engine after the client's OnAfterCreated.
  bool NavigatedOnlyAfterCreation() const {
    // Commands come back in the order they arrived, so one pass is enough. The result is also
    // false when the mark never came: a missing OnAfterCreated cannot pass as a correct order.
    const std::vector<testing::SentCommand> all = engine_.Commands();
    bool created = false;
    for (const testing::SentCommand& command : all) {
      if (command.method == kCreatedMark) created = true;
      if (command.method == "Page.navigate" && !created) return false;
    }
    return created;
  }

  Log log_;
  FakeOwner owner_;
  CefRefPtr<FakeClient> client_;
};

// Comparing the whole log makes an extra, missing or swapped callback fail, not just a wrong first
// one.
TEST_F(EngineBrowsersTest, CreationFollowsTheFrameworksOrderThenTheFirstLoad) {
  // The engine's page and window come before the client asks for its browser.
  AttachUntilStarted("S1", "T1", "page");
  browsers_.OnEngineWindow(kWindow);
  // Makes sure that page and window have been handled while there is no browser yet. Without it
  // CreateBrowser could overtake them, and the test would run the ordinary order.
  Barrier();
  CefRefPtr<BrowserImpl> browser = CreateBrowser(client_.get(), &owner_);
  ASSERT_TRUE(PumpUntil([&] { return browser->created(); }));
  EXPECT_EQ(log_,
            (Log{"owner window", "owner available", "OnAfterCreated reachable", "owner created"}));
  ASSERT_TRUE(Sent("Page.navigate", "S1"));
  EXPECT_TRUE(NavigatedOnlyAfterCreation());
  EXPECT_EQ(engine_.Commands("Page.navigate", "S1")[0].params["url"], kStartUrl);
  // The hook and its report channel are in place before the first load; the runtime domain
  // stays off (the engine would send every console call of the page).
  const std::vector<testing::SentCommand> all = engine_.Commands();
  // Finds the first command of S1 with this method whose parameters contain the text, and gives
  // its place in the order of arrival. An empty text matches any parameters; -1 means there is
  // none.
  auto index_of = [&](const std::string& method, const char* text = "") {
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].method == method && all[i].session_id == "S1" &&
          all[i].params.dump().find(text) != std::string::npos) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  const int channel = index_of("Page.addScriptToEvaluateOnNewDocument", "cefrtWaitForReports");
  // Needed beside the next check: a missing script would give -1, which is less than any position
  // and would pass there.
  EXPECT_GE(channel, 0);
  EXPECT_LT(channel, index_of("Page.navigate"));
  EXPECT_EQ(index_of("Runtime.enable"), -1);
  EXPECT_EQ(index_of("Runtime.addBinding"), -1);
}

TEST_F(EngineBrowsersTest, TheStartAddressWaitsUntilThePageHasTakenItsSetUp) {
  // A page slow to take its set-up: the answer to Page.enable, and all after it, wait.
  engine_.HoldReplies("Page.enable");
  CefRefPtr<BrowserImpl> browser = CreateBrowser(client_.get(), &owner_);
  AttachUntilStarted("S1", "T1", "page");
  browsers_.OnEngineWindow(kWindow);
  // Creation does not wait for the held answer, only the first load does. That is why the browser
  // can be created here while the page's set-up is still open.
  ASSERT_TRUE(PumpUntil([&] { return browser->created(); }));
  // What the UI thread has sent so far is on the wire ahead of this.
  connection_.Send("Test.fence", nlohmann::json::object());
  ASSERT_TRUE(engine_.WaitFor("Test.fence"));
  // Without the fence an empty list could just mean that a navigation was still in the pipe.
  EXPECT_TRUE(engine_.Commands("Page.navigate").empty()) << "loaded ahead of the page's set-up";
  engine_.ReleaseReplies();
  ASSERT_TRUE(Sent("Page.navigate", "S1"));
  // The address was kept through the wait and goes out unchanged after the release.
  EXPECT_EQ(engine_.Commands("Page.navigate", "S1")[0].params["url"], kStartUrl);
}

// One way for the engine to say that a page is gone. The name becomes part of the test's name, so
// it may hold only letters, digits and underscores; params is JSON text that the test parses.
struct PageGone {
  const char* what;
  const char* method;
  const char* params;
};

class PageGoneTest : public EngineBrowsersTest, public ::testing::WithParamInterface<PageGone> {};

// Each event arrives alone and has to be enough by itself: the client gets its last callback, the
// owner is told, the browser turns invalid and the session no longer has an owner.
TEST_P(PageGoneTest, ClosesItsBrowser) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  // Sent without a session, so it comes from the browser target and the browsers must find the
  // page by the session or target id in the parameters.
  engine_.Event(GetParam().method, nlohmann::json::parse(GetParam().params));
  ASSERT_TRUE(PumpUntil([&] { return Logged("OnBeforeClose"); }));
  EXPECT_FALSE(browser->IsValid());
  EXPECT_TRUE(Logged("owner destroyed"));
  EXPECT_FALSE(browsers_.AnyOpen());
  EXPECT_EQ(browsers_.sessions().OwnerOf("S1").get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PageGoneTest,
    ::testing::Values(PageGone{"Detached", "Target.detachedFromTarget", R"({"sessionId":"S1"})"},
                      PageGone{"DestroyedUnderALiveSession", "Target.targetDestroyed",
                               R"({"targetId":"T1"})"}),
    [](const auto& info) { return std::string(info.param.what); });

// The engine may report the end of one page twice, by session and by target. The second report
// finds the browser closing or closed and must not run the callbacks again.
TEST_F(EngineBrowsersTest, DetachingThePageClosesTheBrowserOnce) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  engine_.Event("Target.detachedFromTarget", {{"sessionId", "S1"}});
  engine_.Event("Target.targetDestroyed", {{"targetId", "T1"}});
  ASSERT_TRUE(PumpUntil([&] { return Logged("OnBeforeClose"); }));
  // OnBeforeClose may be logged before the second event is handled. The barrier puts both events
  // behind us, so that the counts below are final.
  Barrier();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "OnBeforeClose"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "DoClose"), 1);
  EXPECT_FALSE(browsers_.sessions().Get("S1"));
}

// Each of these events would show if it were taken for S1: as a menu, as a document or as a close.
// The ids match nothing the browsers know, so none of the three may appear.
TEST_F(EngineBrowsersTest, EventsOfUnknownSessionsAreDropped) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  ContextMenuReport("nobody", R"({"x":1,"y":2})");
  Navigated(kStartUrl, "nobody");
  engine_.Event("Target.detachedFromTarget", {{"sessionId", "nobody"}});
  engine_.Event("Target.targetDestroyed", {{"targetId", "nothing"}});
  // Nothing is expected to happen, so there is no condition to wait for. The barrier proves that
  // the events were handled and not merely late.
  Barrier();
  EXPECT_EQ(client_->menus_, 0);
  // CreatedBrowser sends no commit, so a document here could only have come from the stray
  // navigation.
  EXPECT_FALSE(browser->HasDocument());
  EXPECT_TRUE(browser->IsValid());
}

// Ownership goes down the chain of parents: F1 attached from S1, and W1 from F1, so both lead to
// the browser. X1 attached from the browser target and has no owner, yet it is still let run,
// since AttachUntilStarted waits for that.
TEST_F(EngineBrowsersTest, FramesAndWorkersBelongToTheBrowserOfTheSessionTheyAttachedFrom) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  AttachUntilStarted("F1", "frame-1", "iframe", "S1");
  AttachUntilStarted("W1", "worker-1", "worker", "F1");
  AttachUntilStarted("X1", "stray-1", "service_worker");
  EXPECT_EQ(browsers_.sessions().OwnerOf("F1").get(), browser.get());
  EXPECT_EQ(browsers_.sessions().OwnerOf("W1").get(), browser.get());
  EXPECT_EQ(browsers_.sessions().OwnerOf("X1").get(), nullptr);
  EXPECT_EQ(browsers_.sessions().Get("W1")->parent, "F1");
  // The out-of-process frame gets the context-menu hook, and its reports are asked for in the
  // frames there already; a worker has no frames and gets neither.
  EXPECT_TRUE(Sent("Page.getFrameTree", "F1"));
  EXPECT_TRUE(engine_.Commands("Page.addScriptToEvaluateOnNewDocument", "W1").empty());
  EXPECT_TRUE(engine_.Commands("Runtime.enable").empty());

  // Sent on the frame's session, not the page's: the client gets its menu through the browser that
  // owns F1.
  ContextMenuReport("F1", R"({"x":3,"y":4,"subframe":true})");
  ASSERT_TRUE(PumpUntil([&] { return client_->menus_ == 1; }));

  // A frame that goes takes its workers with it, and leaves the browser open.
  engine_.Event("Target.detachedFromTarget", {{"sessionId", "F1"}}, "S1");
  // No detach is sent for W1 itself, so its removal can only follow from that of its parent.
  ASSERT_TRUE(PumpUntil([&] { return !browsers_.sessions().Get("W1"); }));
  EXPECT_TRUE(browser->IsValid());
  EXPECT_EQ(browsers_.sessions().OwnerOf("S1").get(), browser.get());
}

// Two limits, one on the payload and one on the selection. The text is 5,242,880 characters, too
// long as a payload; its first 20,000 fit, and of these the client sees 4,096.
TEST_F(EngineBrowsersTest, ContextMenuReportsAreBounded) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  const std::string huge(5 * 1024 * 1024, 'x');
  // An oversized payload is dropped before it is parsed.
  ContextMenuReport("S1", nlohmann::json({{"x", 1}, {"selection", huge}}).dump());
  // A report's selection reaches the client cut to a few KB.
  ContextMenuReport("S1", nlohmann::json({{"x", 1}, {"selection", huge.substr(0, 20000)}}).dump());
  ASSERT_TRUE(PumpUntil([&] { return client_->menus_ >= 1; }));
  Barrier();
  // Both reports have been handled by now, so a count of 1 means that one was dropped.
  EXPECT_EQ(client_->menus_, 1);
  EXPECT_EQ(client_->last_selection_.size(), 4096u);
}

// The second client and owner write to a log of their own, so that its single expected line is not
// mixed with those of the first browser.
TEST_F(EngineBrowsersTest, TheOneBrowserWindowPerProcessRefusesASecondBrowser) {
  CefRefPtr<BrowserImpl> first = CreatedBrowser();
  Log second_log;
  FakeOwner second_owner(second_log);
  CefRefPtr<FakeClient> second_client(new FakeClient(second_log, second_owner, connection_));
  CefRefPtr<BrowserImpl> second = CreateBrowser(second_client.get(), &second_owner);
  // A second page of the engine is no browser's: it is closed before it runs.
  engine_.Event("Target.attachedToTarget",
                {{"sessionId", "S2"},
                 {"targetInfo", {{"targetId", "T2"}, {"type", "page"}, {"url", ""}}},
                 {"waitingForDebugger", true}});
  // The page is closed by its target id, not by a command on its session.
  ASSERT_TRUE(Sent("Target.closeTarget"));
  EXPECT_EQ(engine_.Commands("Target.closeTarget")[0].params.value("targetId", ""), "T2");
  // S2 stays paused from its attachment to its close, so no script of that page could have run.
  EXPECT_TRUE(engine_.Commands("Runtime.runIfWaitingForDebugger", "S2").empty());
  ASSERT_TRUE(PumpUntil([&] { return !second->IsValid(); }));
  // Never created: no OnAfterCreated and no OnBeforeClose; its window goes.
  EXPECT_EQ(second_log, (Log{"owner destroyed"}));
  EXPECT_TRUE(first->IsValid());
  EXPECT_EQ(browsers_.sessions().OwnerOf("S2").get(), nullptr);
}

// Sends the three ways a window is asked for, one navigation that is no popup, and two popup
// pages. Expected are three client calls in the order of sending, and no popup page that loads.
TEST_F(EngineBrowsersTest, PopupsReachTheClientOnceAndTheirPagesNeverRun) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  AttachUntilStarted("F1", "FT1", "iframe", "S1");
  // From the page, and from an out-of-process frame of it.
  engine_.Event("Page.windowOpen",
                {{"url", "https://a.test/p"},
                 {"windowName", "_blank"},
                 {"windowFeatures", {"noopener"}},
                 {"userGesture", true}},
                "S1");
  // Comes from the frame's session F1. The client still gets it with the main frame, as " main" in
  // the expected line shows. Its features ask for a width, and its disposition is 5 where the
  // other two have 3.
  engine_.Event("Page.windowOpen",
                {{"url", "https://b.test/f"},
                 {"windowName", "n"},
                 {"windowFeatures", {"width=10"}},
                 {"userGesture", false}},
                "F1");
  // A middle click: announced as a navigation to a new tab, then as the window, once.
  engine_.Event("Page.frameRequestedNavigation",
                {{"url", "https://a.test/m"}, {"reason", "anchorClick"}, {"disposition", "newTab"}},
                "S1");
  // Has the address of the navigation just announced and is taken together with it. It carries no
  // userGesture, but the client is still told of a gesture for this click.
  engine_.Event("Page.windowOpen", {{"url", "https://a.test/m"}, {"windowName", "_blank"}}, "S1");
  // A navigation in the current tab is not a popup. If it were taken for one, the list would have
  // a fourth entry.
  engine_.Event("Page.frameRequestedNavigation",
                {{"url", "https://a.test/same"}, {"disposition", "currentTab"}}, "S1");
  // The popup's own page, paused, and one that can reach its opener.
  engine_.Event("Target.attachedToTarget",
                {{"sessionId", "P1"},
                 {"targetInfo", {{"targetId", "PT1"}, {"type", "page"}, {"openerId", "T1"}}},
                 {"waitingForDebugger", true}});
  // Differs from P1 in canAccessOpener. Both pages are closed, but only this one is first let go,
  // with its requests blocked.
  engine_.Event(
      "Target.attachedToTarget",
      {{"sessionId", "P2"},
       {"targetInfo",
        {{"targetId", "PT2"}, {"type", "page"}, {"openerId", "T1"}, {"canAccessOpener", true}}},
       {"waitingForDebugger", true}});
  // One close for each popup page, P1 and P2.
  ASSERT_TRUE(Sent("Target.closeTarget", "*", 2));
  ASSERT_TRUE(PumpUntil([&] { return client_->popups_.size() >= 3; }));
  // The wait above ends at the third popup; the barrier gives a wrong fourth one the time to show
  // up.
  Barrier();
  EXPECT_EQ(client_->popups_, (std::vector<std::string>{"https://a.test/p  3 gesture main",
                                                        "https://b.test/f n 5 main",
                                                        "https://a.test/m  3 gesture main"}));
  // Nothing of a popup runs or loads: the one that holds its opener's thread is let go with
  // every request blocked.
  EXPECT_TRUE(engine_.Commands("Runtime.runIfWaitingForDebugger", "P1").empty());
  EXPECT_TRUE(engine_.Commands("Page.enable", "P1").empty());
  ASSERT_TRUE(Sent("Network.setBlockedURLs", "P2"));
  EXPECT_EQ(browsers_.sessions().OwnerOf("P1").get(), nullptr);
  EXPECT_TRUE(browser->IsValid());
  // The popup's window, kept off the screen, goes with its page.
  browsers_.popups().OnWindowKeptAway(77);
  // Two popups were announced above, so this window is matched to one of them and needs no close
  // request. The next test makes the same call with no popup.
  EXPECT_TRUE(windows_.closed_.empty());
}

// With no popup to account for the window, no page's end would take it away, so it has to be asked
// to close. It is the counterpart to the end of the popup test.
TEST_F(EngineBrowsersTest, AnEngineWindowKeptAwayWithoutAPopupIsAskedToClose) {
  CreatedBrowser();
  browsers_.popups().OnWindowKeptAway(77);
  EXPECT_EQ(windows_.closed_, std::vector<x11::WindowId>{77});
}

// The history is reset once, after the first real page has replaced the placeholder. A reset on
// every load would take away the user's own way back.
TEST_F(EngineBrowsersTest, ThePlaceholderIsNotReachableByGoingBack) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  Navigated(kPlaceholder);
  Barrier();
  EXPECT_FALSE(browser->HasDocument());
  // While the placeholder is still the current page there is nothing to reset yet.
  EXPECT_TRUE(engine_.Commands("Page.resetNavigationHistory").empty());
  Loaded();
  Navigated(kStartUrl);
  Loaded();
  ASSERT_TRUE(Sent("Page.resetNavigationHistory", "S1"));
  Navigated("https://start.test/next");
  Loaded();
  Barrier();
  // Still one after a second real page: the step from the start page to the next one stays in the
  // history.
  EXPECT_EQ(engine_.Commands("Page.resetNavigationHistory").size(), 1u);
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), "https://start.test/next");
}

// A close request stays pending until the page answers. When the user chooses to stay, that
// pending state has to be cleared, or each later try would count as a repeat and send nothing.
TEST_F(EngineBrowsersTest, ACancelledLeaveSiteDialogLetsTheNextTryAskAgain) {
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  EXPECT_FALSE(host->TryCloseBrowser());
  EXPECT_FALSE(host->TryCloseBrowser());  // one request while it is pending
  ASSERT_TRUE(Sent("Page.close", "S1"));
  engine_.Event("Page.javascriptDialogOpening", {{"type", "beforeunload"}, {"message", ""}}, "S1");
  // A result of false means that the user stayed on the page.
  engine_.Event("Page.javascriptDialogClosed", {{"result", false}, {"userInput", ""}}, "S1");
  // The refusal must have been handled before the next try; otherwise that try would still find
  // the first request pending.
  Barrier();
  EXPECT_FALSE(host->TryCloseBrowser());
  // Two in all: one from the first pair of tries and one from the try after the refusal.
  EXPECT_TRUE(Sent("Page.close", "S1", 2));
}

// The close stops half way after DoClose returns true. The browser then waits for its owner, and
// only OnOwnerClosed runs the remaining callbacks.
TEST_F(EngineBrowsersTest, DoCloseTrueLeavesTheCloseToTheClient) {
  // Set before the page goes, because DoClose reads it when it is called.
  client_->do_close_answer_ = true;
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  engine_.Event("Target.detachedFromTarget", {{"sessionId", "S1"}});
  ASSERT_TRUE(PumpUntil([&] { return Logged("DoClose"); }));
  Barrier();
  EXPECT_FALSE(Logged("OnBeforeClose"));
  EXPECT_FALSE(Logged("owner destroyed"));
  EXPECT_TRUE(browser->awaiting_owner_close());
  // Called directly on the UI thread. The last callbacks run inside this call, so the checks below
  // need no pumping.
  browser->OnOwnerClosed();
  EXPECT_TRUE(Logged("OnBeforeClose"));
  EXPECT_TRUE(Logged("owner destroyed"));
}

// The request comes before there is a page to close, so it is kept. Once page and window are
// there, the browser is created in the usual order and closed at once, without loading the start
// address.
TEST_F(EngineBrowsersTest, ACloseBeforeCreationRunsTheWholeLifeWithoutALoad) {
  CefRefPtr<BrowserImpl> browser = CreateBrowser(client_.get(), &owner_);
  Barrier();
  browser->GetHost()->CloseBrowser(true);
  AttachUntilStarted("S1", "T1", "page");
  browsers_.OnEngineWindow(kWindow);
  ASSERT_TRUE(Sent("Target.closeTarget"));
  ASSERT_TRUE(PumpUntil([&] { return browser->created(); }));
  EXPECT_EQ(engine_.Commands("Target.closeTarget")[0].params["targetId"], "T1");
  EXPECT_TRUE(engine_.Commands("Page.navigate").empty());
  // The scripted engine does not act on the close command by itself, so the test sends the detach
  // that would follow from it.
  engine_.Event("Target.detachedFromTarget", {{"sessionId", "S1"}});
  ASSERT_TRUE(PumpUntil([&] { return Logged("owner destroyed"); }));
  // The complete life in order. Creation is not cut short by the early close, so OnBeforeClose has
  // its OnAfterCreated before it.
  EXPECT_EQ(log_,
            (Log{"owner window", "owner available", "OnAfterCreated reachable", "owner created",
                 "DoClose", "owner closing", "OnBeforeClose", "owner destroyed"}));
}

// The close callbacks belong to a browser the client was told of. This one never got its
// OnAfterCreated, so only the owner hears of its end.
TEST_F(EngineBrowsersTest, ABrowserNeverCreatedGetsNoCloseCallbacks) {
  CefRefPtr<BrowserImpl> browser = CreateBrowser(client_.get(), &owner_);
  Barrier();
  browsers_.CloseAll();  // the engine ended before it showed anything
  // Checked without pumping: CloseAll finishes before it returns.
  EXPECT_EQ(log_, (Log{"owner destroyed"}));
  EXPECT_FALSE(browser->IsValid());
}

// Counts load and display callbacks, one line each; can load a page into a failed frame.
class LoadClient : public CefClient, public CefLoadHandler, public CefDisplayHandler {
 public:
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }

  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                   cef_transition_type_t) override {
    // The line is "start", the frame's identifier and its address, so a test can tell which frame
    // began to load.
    log_.push_back("start " + frame->GetIdentifier().ToString() + " " + frame->GetURL().ToString());
    // One entry for each load start, not for each frame: a frame that loads twice is in here
    // twice. The tests use the size to wait for the next start.
    frames_.push_back(frame);
  }
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t code,
                   const CefString& text, const CefString& url) override {
    log_.push_back("error " + frame->GetIdentifier().ToString() + " " + std::to_string(code) + " " +
                   text.ToString() + " " + url.ToString());
    // Called from inside the callback, while the failed request is still held; the browser has to
    // let the new load follow the abort.
    if (!error_page_.empty()) frame->LoadURL(error_page_);
  }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override {
    log_.push_back("title " + title.ToString());
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int status) override {
    log_.push_back("end " + std::to_string(status));
  }

  Log log_;
  std::vector<CefRefPtr<CefFrame>> frames_;
  // The address loaded into a failed frame; empty leaves the failure to the engine.
  std::string error_page_;

 private:
  IMPLEMENT_REFCOUNTING(LoadClient);
};

// Runs the fixture with LoadClient in place of FakeClient. The owner still writes to the fixture's
// log_, while load callbacks go to the client's own log.
class FrameTest : public EngineBrowsersTest {
 protected:
  // A created browser of |load_client_| whose start page has committed in S1.
  CefRefPtr<BrowserImpl> Started() {
    CefRefPtr<BrowserImpl> browser = CreateBrowser(load_client_.get(), &owner_);
    AttachUntilStarted("S1", "T1", "page");
    browsers_.OnEngineWindow(kWindow);
    EXPECT_TRUE(PumpUntil([&] { return browser->created(); }));
    Navigated(kStartUrl);
    // Waits for the start page's load start, the first line of the log. From then on frames_[0] is
    // the main frame, and a subframe's first start is the next entry.
    EXPECT_TRUE(PumpUntil([&] { return !load_client_->log_.empty(); }));
    return browser;
  }
  // The parentId is what sets this apart from Navigated: the commit is one of a frame below the
  // main frame, whichever session it is sent on.
  void SubFrameNavigated(const std::string& session, const std::string& id,
                         const std::string& url) {
    engine_.Event("Page.frameNavigated",
                  {{"frame", {{"id", id}, {"parentId", "T1"}, {"url", url}}}}, session);
  }
  // Announces a script context with the page observer's world name. It ties the context's number
  // to a frame, which is how a later report can be traced to that frame.
  void ObserverContext(const std::string& session, int context, const std::string& frame) {
    engine_.Event(
        "Runtime.executionContextCreated",
        {{"context",
          {{"id", context}, {"name", PageObserverWorld()}, {"auxData", {{"frameId", frame}}}}}},
        session);
  }
  // Sends a title as the page observer does: JSON packed as text into a binding call. The report
  // names no frame, only the context it came from.
  void TitleReport(const std::string& session, int context, const std::string& title) {
    engine_.Event("Runtime.bindingCalled",
                  {{"name", "cefrtPage"},
                   {"payload", nlohmann::json({{"kind", "title"}, {"title", title}}).dump()},
                   {"executionContextId", context}},
                  session);
  }

  CefRefPtr<LoadClient> load_client_{new LoadClient};
};

// A cross-site frame gets a target and a session of its own, but a client may still hold its
// CefFrame. The same object has to go on working: new address, commands to the new session, and
// invalid only when the new target is gone.
TEST_F(FrameTest, AFrameKeepsItsObjectWhenItMovesIntoAProcessOfItsOwnAndLoadsThere) {
  CefRefPtr<BrowserImpl> browser = Started();
  engine_.Event("Page.frameAttached", {{"frameId", "F"}, {"parentFrameId", "T1"}}, "S1");
  SubFrameNavigated("S1", "F", "https://start.test/same");
  // Two starts: the start page and this frame.
  ASSERT_TRUE(PumpUntil([&] { return load_client_->frames_.size() == 2; }));
  CefRefPtr<CefFrame> frame = load_client_->frames_[1];
  EXPECT_FALSE(frame->IsMain());
  EXPECT_EQ(frame->GetParent().get(), browser->GetMainFrame().get());

  // Cross-site: the engine swaps the frame into a target of its own.
  engine_.Event("Page.frameDetached", {{"frameId", "F"}, {"reason", "swap"}}, "S1");
  // The target id is the frame's own id, F, and that links the new session to the frame already
  // known.
  AttachUntilStarted("S2", "F", "iframe", "S1");
  SubFrameNavigated("S2", "F", "https://other.test/");
  ASSERT_TRUE(PumpUntil([&] { return load_client_->frames_.size() == 3; }));
  // Compares pointers: an equal identifier in a new object would not be enough.
  EXPECT_EQ(load_client_->frames_[2].get(), frame.get());
  EXPECT_EQ(frame->GetURL().ToString(), "https://other.test/");

  frame->LoadURL("https://other.test/next");
  // The load has to go to the session that holds the frame now; S1 no longer has it.
  ASSERT_TRUE(Sent("Page.navigate", "S2"));
  EXPECT_EQ(engine_.Commands("Page.navigate", "S2")[0].params["frameId"], "F");
  EXPECT_EQ(engine_.Commands("Page.navigate", "S1").size(), 1u);  // the start address only

  // The frame's target goes with its session; the frame object is no longer valid.
  engine_.Event("Target.detachedFromTarget", {{"sessionId", "S2"}}, "S1");
  // Until this detach the frame was valid, although S1 had reported it detached for the swap.
  ASSERT_TRUE(PumpUntil([&] { return !frame->IsValid(); }));
  EXPECT_TRUE(browser->GetMainFrame()->IsValid());
}

// Frames of the old document must end with the commit of the new one, since no event says so for
// each of them. A client that kept such a frame finds it invalid, and frames of the new document
// are not affected.
TEST_F(FrameTest, ANewDocumentInTheMainFrameEndsTheOldDocumentsFrames) {
  CefRefPtr<BrowserImpl> browser = Started();
  engine_.Event("Page.frameAttached", {{"frameId", "F"}, {"parentFrameId", "T1"}}, "S1");
  SubFrameNavigated("S1", "F", "https://start.test/frame");
  ASSERT_TRUE(PumpUntil([&] { return load_client_->frames_.size() == 2; }));
  CefRefPtr<CefFrame> old_frame = load_client_->frames_[1];

  // The engine keeps the old page for going back and reports no frame of it detached.
  Navigated("https://start.test/next");
  ASSERT_TRUE(PumpUntil([&] { return !old_frame->IsValid(); }));
  EXPECT_TRUE(browser->GetMainFrame()->IsValid());
  engine_.Event("Page.frameAttached", {{"frameId", "G"}, {"parentFrameId", "T1"}}, "S1");
  SubFrameNavigated("S1", "G", "https://start.test/frame");
  // The four starts are the start page, F, the next page and G, so G is entry 3.
  ASSERT_TRUE(PumpUntil([&] { return load_client_->frames_.size() == 4; }));
  EXPECT_TRUE(load_client_->frames_[3]->IsValid());
  EXPECT_EQ(load_client_->frames_[3]->GetParent().get(), browser->GetMainFrame().get());
}

struct ErrorCase {
  const char* what;
  const char* error_page;  // what the client loads in OnLoadError; empty for nothing
  const char* answer;      // the reason the paused request is failed with
};

// Joins the load fixture with one ErrorCase for each run.
class NavigationErrorTest : public FrameTest, public ::testing::WithParamInterface<ErrorCase> {};

// The failed request is held at the engine while OnLoadError runs. What the client does there
// picks the answer: its own page turns the failure into an abort, and no page passes the engine's
// reason on.
TEST_P(NavigationErrorTest, TheClientDecidesWhileTheRequestIsHeld) {
  CefRefPtr<BrowserImpl> browser = Started();
  load_client_->error_page_ = GetParam().error_page;
  engine_.Event("Page.frameAttached", {{"frameId", "F"}, {"parentFrameId", "T1"}}, "S1");
  // Has no session: the frame id in the parameters is what leads to the browser and the frame.
  engine_.Event("Fetch.requestPaused", {{"requestId", "R1"},
                                        {"frameId", "F"},
                                        {"resourceType", "Document"},
                                        {"request",
                                         {{"url", "https://refused.test/"},
                                          {"method", "GET"},
                                          {"headers", nlohmann::json::object()}}},
                                        {"responseErrorReason", "ConnectionRefused"}});
  ASSERT_TRUE(Sent("Fetch.failRequest"));
  Barrier();
  // The engine's reason reaches the client as CEF's code and name, -102 and
  // ERR_CONNECTION_REFUSED, with the address that failed.
  EXPECT_EQ(load_client_->log_.back(), "error F -102 ERR_CONNECTION_REFUSED https://refused.test/");
  const std::vector<testing::SentCommand> all = engine_.Commands();
  auto fail = std::find_if(all.begin(), all.end(),
                           [](const auto& c) { return c.method == "Fetch.failRequest"; });
  EXPECT_EQ(fail->params["requestId"], "R1");
  EXPECT_EQ(fail->params["errorReason"], GetParam().answer);
  // The client's page follows the abort, in the failed frame only.
  auto navigate = std::find_if(fail, all.end(), [](const auto& c) {
    // The search starts at the failed request, so a navigation sent before the abort would not be
    // found. The default covers commands without a frameId.
    return c.method == "Page.navigate" && c.params.value("frameId", "") == "F";
  });
  if (*GetParam().error_page) {
    ASSERT_NE(navigate, all.end());
    EXPECT_EQ(navigate->params["url"], GetParam().error_page);
  } else {
    EXPECT_EQ(navigate, all.end());
  }
}

// The first client replaces the failure and expects an abort; the second does nothing and expects
// the reason that came in.
INSTANTIATE_TEST_SUITE_P(
    Clients, NavigationErrorTest,
    ::testing::Values(ErrorCase{"ShowsItsOwnPage", "data:text/html;base64,eA==", "Aborted"},
                      ErrorCase{"LeavesItToTheEngine", "", "ConnectionRefused"}),
    [](const auto& info) { return std::string(info.param.what); });

// Titles come from two sources, the engine's target info and the page observer's reports. Only
// those of the main frame may reach the client, and a title equal to the current one is not told
// again.
TEST_F(FrameTest, TheTitleIsThePagesOrItsAddressNeverAFrames) {
  CefRefPtr<BrowserImpl> browser = Started();
  const auto titles = [&] {
    Log out;
    for (const auto& line : load_client_->log_) {
      // rfind with position 0 tests only the start of the line, and "title " is 6 characters long,
      // so what follows is the title itself.
      if (line.rfind("title ", 0) == 0) out.push_back(line.substr(6));
    }
    return out;
  };
  auto engine_title = [&](const std::string& title, const std::string& type = "page",
                          const std::string& target = "T1") {
    engine_.Event("Target.targetInfoChanged",
                  {{"targetInfo",
                    {{"targetId", target}, {"type", type}, {"title", title}, {"url", kStartUrl}}}});
  };
  engine_title("start.test/");
  // Context 5 is now the main frame's and context 6, below, is the subframe's. Context 99 is never
  // announced.
  ObserverContext("S1", 5, "T1");
  engine_.Event("Page.frameAttached", {{"frameId", "F"}, {"parentFrameId", "T1"}}, "S1");
  ObserverContext("S1", 6, "F");
  TitleReport("S1", 5, "Caf\xC3\xA9 \xE2\x80\x94 one");
  TitleReport("S1", 6, "a frame's title");
  engine_title("an iframe target's title", "iframe", "F");
  TitleReport("S1", 5, "Caf\xC3\xA9 \xE2\x80\x94 one");  // unchanged: not reported again
  TitleReport("S1", 5, "");                              // untitled: the address again
  TitleReport("S1", 99, "from a context that is not the observer's");
  ASSERT_TRUE(PumpUntil([&] { return titles().size() >= 3; }));
  // Seven titles were sent and three are expected; the barrier makes sure that the others were
  // handled and dropped.
  Barrier();
  EXPECT_EQ(titles(), (Log{"start.test/", "Caf\xC3\xA9 \xE2\x80\x94 one", "start.test/"}));
}

// A frame's worlds as the engine keeps them for the report channel: each world of a name has
// one context per document, and a take answers with what the world queued.
class ReportTest : public FrameTest {
 protected:
  // The answer to a take: a list of pairs, each a binding name and the report as JSON text, and
  // the number of reports the page had to drop.
  static nlohmann::json Batch(std::vector<nlohmann::json> reports, int dropped = 0) {
    nlohmann::json payloads = nlohmann::json::array();
    // As the page observer's function made them.
    for (const nlohmann::json& report : reports) {
      payloads.push_back(nlohmann::json::array({"cefrtPage", report.dump()}));
    }
    return {
        {"result", {{"type", "object"}, {"value", {{"reports", payloads}, {"dropped", dropped}}}}}};
  }
  static nlohmann::json Title(const std::string& title) {
    return {{"kind", "title"}, {"title", title}};
  }
  // What the engine answers once a document's context is gone. The browser takes it as the end of
  // that document's reports.
  static nlohmann::json ContextGone() {
    return {{"error", {{"code", -32000}, {"message", "Cannot find context with specified id"}}}};
  }
  // Every world of the page observer is context 5; waits and takes are answered in turn from
  // |waits| and |takes|, then waits stay pending and takes find the context gone.
  void AnswerReports(std::vector<nlohmann::json> waits, std::vector<nlohmann::json> takes = {}) {
    // Only the observer's world gets a context. A request for another world is answered with an
    // error, so all reports come from context 5.
    engine_.AnswerWith("Page.createIsolatedWorld", [](const testing::SentCommand& command) {
      return command.params.value("worldName", "") == PageObserverWorld()
                 ? nlohmann::json{{"executionContextId", 5}}
                 : ContextGone();
    });
    // The lists and both positions live inside the lambda, hence mutable: each answer moves on by
    // one, across all calls.
    engine_.AnswerWith("Runtime.evaluate",
                       [waits = std::move(waits), takes = std::move(takes), next_wait = size_t{0},
                        next_take = size_t{0}](const testing::SentCommand& command) mutable {
                         if (!command.params.contains("contextId")) return nlohmann::json::object();
                         // awaitPromise tells the two kinds apart: with it the command waits for
                         // reports, without it the command takes what is queued now.
                         if (command.params.value("awaitPromise", false)) {
                           return next_wait < waits.size() ? waits[next_wait++] : nlohmann::json();
                         }
                         return next_take < takes.size() ? takes[next_take++] : ContextGone();
                       });
  }
  Log Titles() const {
    Log out;
    for (const auto& line : load_client_->log_) {
      if (line.rfind("title ", 0) == 0) out.push_back(line.substr(6));
    }
    return out;
  }
};

// Follows one document through three waits: two titles, then one title with 3 reports dropped,
// then the error that ends it. No fourth wait may be sent after the error.
TEST_F(ReportTest, EachNewDocumentsReportsAreTakenFromItsWorldUntilTheDocumentGoes) {
  AnswerReports({Batch({Title("one"), Title("two")}), Batch({Title("three")}, 3), ContextGone()});
  ::testing::internal::CaptureStderr();
  // The capture has to be on before this call, since reports are taken as soon as the start page
  // commits.
  CefRefPtr<BrowserImpl> browser = Started();
  ASSERT_TRUE(PumpUntil([&] { return Titles().size() >= 3; }));
  // The third take finds the document gone: no more are asked for.
  ASSERT_TRUE(PumpUntil([&] { return engine_.Commands("Runtime.evaluate", "S1").size() >= 4; }));
  Barrier();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Titles(), (Log{"one", "two", "three"}));
  const std::vector<testing::SentCommand> worlds = engine_.Commands("Page.createIsolatedWorld");
  ASSERT_EQ(worlds.size(), 1u);
  EXPECT_EQ(worlds[0].params["frameId"], "T1");
  size_t takes = 0;
  for (const testing::SentCommand& command : engine_.Commands("Runtime.evaluate", "S1")) {
    // Other evaluations are sent on S1 too, without this context, so the waits are picked out by
    // its number.
    if (command.params.value("contextId", 0) == 5) ++takes;
  }
  EXPECT_EQ(takes, 3u);
  EXPECT_TRUE(engine_.Commands("Runtime.enable").empty());
  // Once, and the page's own words are not in it.
  EXPECT_NE(said.find("oldest were dropped"), std::string::npos) << said;
  // The first and the last match are the same one, so the text occurs exactly once.
  EXPECT_EQ(said.find("oldest were dropped"), said.rfind("oldest were dropped"));
}

// The status arrives through the report channel and the load as an event, so the load could get
// ahead. It is held until a take has brought the document's reports, and then OnLoadEnd has the
// status 404.
TEST_F(ReportTest, ALoadWaitsForTheStatusItsDocumentReportedBeforeIt) {
  // The waiting take gets nothing before the load; the load's own take finds the report.
  AnswerReports({}, {Batch({nlohmann::json{{"kind", "document"}, {"status", 404}}})});
  CefRefPtr<BrowserImpl> browser = Started();
  Loaded();
  ASSERT_TRUE(PumpUntil([&] { return load_client_->log_.back().rfind("end ", 0) == 0; }));
  EXPECT_EQ(load_client_->log_.back(), "end 404");
  // Known now: the next load of the document goes on without asking.
  const size_t asked = engine_.Commands("Page.createIsolatedWorld").size();
  Loaded();
  ASSERT_TRUE(PumpUntil([&] {
    return load_client_->log_.size() >= 2 &&
           load_client_->log_[load_client_->log_.size() - 2] == "end 404";
  }));
  // No new world was asked for, so the second load used the status already known.
  EXPECT_EQ(engine_.Commands("Page.createIsolatedWorld").size(), asked);
}

// While a load waits for its reports, a later commit has to queue behind it. Otherwise the client
// would see the next document start before the first one ended.
TEST_F(ReportTest, ACommitBehindALoadThatWaitsForItsReportsWaitsToo) {
  AnswerReports({}, {Batch({nlohmann::json{{"kind", "document"}, {"status", 200}}})});
  CefRefPtr<BrowserImpl> browser = Started();
  // Held only now, after the start page's commit. The take that the load sets off needs this
  // answer, so the load stays waiting until the release.
  engine_.HoldReplies("Page.createIsolatedWorld");
  Loaded();
  Navigated("https://start.test/next");
  Barrier();
  const auto index_of = [&](const std::string& line) {
    const Log& log = load_client_->log_;
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  // The position equals the log's size when the line is not found. After the barrier this means
  // that the commit was handled but kept back.
  EXPECT_EQ(index_of("start T1 https://start.test/next"), load_client_->log_.size());
  engine_.ReleaseReplies();
  ASSERT_TRUE(PumpUntil(
      [&] { return index_of("start T1 https://start.test/next") < load_client_->log_.size(); }));
  // The first document's end, with its status, then the next document's start.
  EXPECT_LT(index_of("end 200"), index_of("start T1 https://start.test/next"));
}

// A session attached later may hold frames that committed before the browser listened, so no
// commit event will come for them. They are found through the frame tree, children included.
TEST_F(ReportTest, ALaterSessionsFramesThereAlreadyAreAskedForTheirWorlds) {
  // The engine nests frames: an outer frame with one child, each with its own "frame" entry.
  engine_.AnswerWith("Page.getFrameTree", [](const testing::SentCommand&) {
    return nlohmann::json{
        {"frameTree",
         {{"frame", {{"id", "frame-1"}}}, {"childFrames", {{{"frame", {{"id", "inner"}}}}}}}}};
  });
  CefRefPtr<BrowserImpl> browser = Started();
  AttachUntilStarted("F1", "frame-1", "iframe", "S1");
  ASSERT_TRUE(
      PumpUntil([&] { return engine_.Commands("Page.createIsolatedWorld", "F1").size() >= 2; }));
  std::vector<std::string> frames;
  for (const testing::SentCommand& command : engine_.Commands("Page.createIsolatedWorld", "F1")) {
    frames.push_back(command.params.value("frameId", ""));
    EXPECT_EQ(command.params.value("worldName", ""), PageObserverWorld());
  }
  // The outer frame is asked for first, then its child.
  EXPECT_EQ(frames, (std::vector<std::string>{"frame-1", "inner"}));
}

// Swallows F12, passes the rest, takes what the page leaves; counts every call.
class KeyClient : public FakeClient, public CefKeyboardHandler, public CefFocusHandler {
 public:
  using FakeClient::FakeClient;
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
  bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle,
                     bool* is_keyboard_shortcut) override {
    pre_.push_back(event.windows_key_code);
    // 0x7B is the Windows key code of F12. True swallows the key before the engine gets it.
    return event.windows_key_code == 0x7B;
  }
  bool OnKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle) override {
    // Keeps the native code and not the Windows code, because the tests check that a page's report
    // is matched to the native key it came from.
    after_.push_back(event.native_key_code);
    return true;
  }
  void OnGotFocus(CefRefPtr<CefBrowser>) override { ++focus_gains_; }

  std::vector<int> pre_;
  std::vector<int> after_;  // native key codes
  int focus_gains_ = 0;
};

// A raw key-down, the first event of a key press, with no character attached.
CefKeyEvent KeyDown(int windows_key_code, int native_key_code, uint32_t modifiers = 0) {
  CefKeyEvent event;
  event.type = KEYEVENT_RAWKEYDOWN;
  event.windows_key_code = windows_key_code;
  event.native_key_code = native_key_code;
  event.modifiers = modifiers;
  return event;
}

class KeyDecisionTest : public EngineBrowsersTest {
 protected:
  KeyDecisionTest() : keys_(new KeyClient(log_, owner_, connection_)) {}

  // Like CreatedBrowser but with the key client, and without waiting for the first navigation,
  // which the key tests do not need.
  CefRefPtr<BrowserImpl> CreatedKeyBrowser() {
    CefRefPtr<BrowserImpl> browser = CreateBrowser(keys_.get(), &owner_);
    AttachUntilStarted("S1", "T1", "page");
    browsers_.OnEngineWindow(kWindow);
    EXPECT_TRUE(PumpUntil([&] { return browser->created(); }));
    return browser;
  }

  CefRefPtr<KeyClient> keys_;
};

// Decide answers true when a key is to be kept from the engine. With a browser the client is asked
// first through OnPreKeyEvent; keys the engine would act on before the page also go to OnKeyEvent.
TEST_F(KeyDecisionTest, TheClientDecidesEachHeldKeyAndNoBrowserMeansNoKeys) {
  const CefKeyEvent f12 = KeyDown(0x7B, 0xFFC9), a = KeyDown(0x41, 'a');
  const CefKeyEvent ctrl_k = KeyDown(0x4B, 'k', EVENTFLAG_CONTROL_DOWN);
  // Before the browser is created there is no one to ask: fail closed.
  EXPECT_TRUE(browsers_.keys().Decide(kWindow, {a}));
  CreatedKeyBrowser();
  struct Case {
    const char* what;
    x11::WindowId window;
    CefKeyEvent event;
    bool swallowed;
  };
  const Case cases[] = {
      {"a row of the client", kWindow, f12, true},
      {"a key it passes", kWindow, a, false},
      {"a dialog window of the engine belongs to the one browser", 77, f12, true},
      {"Ctrl+K, which the engine acts on before the page: OnKeyEvent first", kWindow, ctrl_k, true},
  };
  for (const Case& c : cases) {
    // The key is decided within the call, so no pumping is needed between the cases.
    EXPECT_EQ(browsers_.keys().Decide(c.window, {c.event}), c.swallowed) << c.what;
  }
  // Four entries for four cases: the key sent before the browser was created never reached the
  // client.
  EXPECT_EQ(keys_->pre_, (std::vector<int>{0x7B, 0x41, 0x7B, 0x4B}));
  // F12 was swallowed earlier and a plain letter goes to the page, so only Ctrl+K came to
  // OnKeyEvent here.
  EXPECT_EQ(keys_->after_, (std::vector<int>{'k'}));
}

// Normally the page sees F5 first and reports it back if unused. A page blocked by a dialog cannot
// do that, so the client's OnKeyEvent is asked at once.
TEST_F(KeyDecisionTest, WhileADialogBlocksThePageTheEngineShortcutsGoToOnKeyEventFirst) {
  CreatedKeyBrowser();
  const CefKeyEvent f5 = KeyDown(0x74, 0xFFC2), a = KeyDown(0x41, 'a');
  EXPECT_FALSE(browsers_.keys().Decide(kWindow, {f5}));  // the page's hook stops it
  engine_.Event("Page.javascriptDialogOpening", {{"type", "alert"}, {"message", "hi"}}, "S1");
  Barrier();
  EXPECT_TRUE(browsers_.keys().Decide(kWindow, {f5}));
  EXPECT_FALSE(browsers_.keys().Decide(kWindow, {a}));  // the dialog's own keys pass
  engine_.Event("Page.javascriptDialogClosed", {{"result", true}}, "S1");
  Barrier();
  // The same key as before the dialog, with the same answer: the special treatment ends with the
  // dialog.
  EXPECT_FALSE(browsers_.keys().Decide(kWindow, {f5}));
  // One entry for three presses of F5, the one made while the dialog was open.
  EXPECT_EQ(keys_->after_, (std::vector<int>{0xFFC2}));
}

// FakeClient offers no keyboard handler. That is different from having no browser, where keys are
// held back.
TEST_F(KeyDecisionTest, WithoutAKeyboardHandlerEveryKeyPasses) {
  CreatedBrowser();
  EXPECT_FALSE(browsers_.keys().Decide(kWindow, {KeyDown(0x7B, 0xFFC9)}));
}

// A page's report carries only the Windows key code. The browser remembers the keys it let through
// and uses them to find the native code for OnKeyEvent.
TEST_F(KeyDecisionTest, ThePagesReportFindsTheNativeKeyItCameFrom) {
  CreatedKeyBrowser();
  ASSERT_FALSE(browsers_.keys().Decide(kWindow, {KeyDown(0x41, 'a')}));
  ASSERT_FALSE(browsers_.keys().Decide(kWindow, {KeyDown(0x42, 'b')}));
  // The page consumed a; it reports b. A report of no key that went is made from the report;
  // one that is no report is dropped.
  for (const char* payload : {R"({"keyCode":66})", R"({"keyCode":67,"ctrl":true})", "[]"}) {
    engine_.Event("Runtime.bindingCalled",
                  {{"name", "cefrtKey"}, {"payload", payload}, {"executionContextId", 7}}, "S1");
  }
  ASSERT_TRUE(PumpUntil([&] { return keys_->after_.size() >= 2; }));
  Barrier();
  // Key code 66 is 0x42, the second key let through, so its native code is 'b'. Key code 67 was
  // never let through and gets 0. The "[]" adds nothing.
  EXPECT_EQ(keys_->after_, (std::vector<int>{'b', 0}));
}

// The window can have the focus before there is a browser to tell. The gain is kept and told once
// at creation; later gains are told as they come.
TEST_F(KeyDecisionTest, AFocusGainBeforeCreationIsToldAtCreationOnce) {
  CefRefPtr<BrowserImpl> browser = CreateBrowser(keys_.get(), &owner_);
  browsers_.OnEngineWindow(kWindow);
  // The callbacks exist only because OnEngineWindow has had the window watched, so this cannot
  // come earlier.
  windows_.callbacks_.on_focus_in();  // X thread: the engine's window is focused already
  Barrier();
  AttachUntilStarted("S1", "T1", "page");
  ASSERT_TRUE(PumpUntil([&] { return browser->created(); }));
  EXPECT_EQ(keys_->focus_gains_, 1);
  windows_.callbacks_.on_focus_out();
  windows_.callbacks_.on_focus_in();
  // Two in all: the one kept until creation and the one after the focus was lost.
  ASSERT_TRUE(PumpUntil([&] { return keys_->focus_gains_ == 2; }));
}

using EngineBrowsersDeathTest = EngineBrowsersTest;

TEST_F(EngineBrowsersDeathTest, AHostCallOffTheUiThreadIsFatal) {
  // The threadsafe style runs the test afresh in a child process instead of only forking. The
  // fixture has reader and IO threads running, and a plain fork would not carry them over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CefRefPtr<BrowserImpl> browser = CreatedBrowser();
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // The block runs in the child process only, so the abort there leaves this test and its browser
  // intact. The expected text has to appear in what the child writes to stderr.
  EXPECT_DEATH(
      {
        std::thread other([&] { host->TryCloseBrowser(); });
        other.join();
      },
      "must run on the UI thread");
}

}  // namespace
}  // namespace cefrt
