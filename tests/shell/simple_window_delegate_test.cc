/*
 * Checks the window delegate by running it against fake windows and views and reading back the
 * calls they logged. Creating a top-level window drives the delegate's setup, where the order of
 * calls depends on the show state. The remaining tests call the delegate directly for sizes,
 * styles, closing and keys. The browser view ties them together: while the delegate holds a view
 * with a browser, closing is that browser's decision, and once the view is released the window may
 * close freely.
 */
#include "window/simple_window_delegate.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeBrowserView;
using cef_testing::FakeWindow;
using testing::ElementsAre;
using testing::ElementsAreArray;

// A show state and the exact calls it should lead to. The state is an int so that the table can
// also hold values outside the enum's named ones, which the test casts.
struct ShowStateCase {
  const char* name;
  int show_state;
  std::vector<std::string> calls;  // on the window, with the browser view's focus among them
};

void PrintTo(const ShowStateCase& c, std::ostream* os) {
  *os << c.name;
}

class OnWindowCreatedTest : public ShellTestWithParam<ShowStateCase> {};

TEST_P(OnWindowCreatedTest, FramesTheBrowserViewThenShowsAndFocusesAsTheStateAllows) {
  const ShowStateCase& c = GetParam();
  CefRefPtr<FakeBrowserView> view = new FakeBrowserView;
  CefRefPtr<CefWindow> window = CefWindow::CreateTopLevelWindow(new SimpleWindowDelegate(
      view.get(), CEF_RUNTIME_STYLE_ALLOY, static_cast<cef_show_state_t>(c.show_state)));

  ASSERT_EQ(1u, runtime().windows.size());
  // The runtime records the windows it creates, which gives the test the fake with its log and
  // children behind the plain CefWindow.
  const CefRefPtr<FakeWindow>& fake = runtime().windows[0].window;
  EXPECT_EQ(window, fake);
  // The comparison is ordered and complete, so an extra call, or Show before AddChildView, fails.
  EXPECT_THAT(fake->log().calls(), ElementsAreArray(c.calls));
  EXPECT_THAT(fake->children(), ElementsAre(view));
}

// Maximize appears twice, before the view is added and again after Show. Focus comes last, when
// the view is already in a shown window.
const std::vector<std::string> kShownAndFocused = {"Maximize", "AddChildView", "Show", "Maximize",
                                                   "BrowserView.RequestFocus"};

// Two states cut the sequence short. Minimized stops after Show, so the window is neither
// maximized again nor given focus; Hidden stops before Show. The out-of-range values 0 and 7 take
// the same path as Normal.
INSTANTIATE_TEST_SUITE_P(
    ShowStates, OnWindowCreatedTest,
    testing::Values(
        ShowStateCase{"Normal", CEF_SHOW_STATE_NORMAL, kShownAndFocused},
        ShowStateCase{"Minimized", CEF_SHOW_STATE_MINIMIZED, {"Maximize", "AddChildView", "Show"}},
        ShowStateCase{"Maximized", CEF_SHOW_STATE_MAXIMIZED, kShownAndFocused},
        ShowStateCase{"Fullscreen", CEF_SHOW_STATE_FULLSCREEN, kShownAndFocused},
        ShowStateCase{"Hidden", CEF_SHOW_STATE_HIDDEN, {"Maximize", "AddChildView"}},
        ShowStateCase{"BelowTheRange", 0, kShownAndFocused},
        ShowStateCase{"AboveTheRange", 7, kShownAndFocused}),
    [](const testing::TestParamInfo<ShowStateCase>& info) { return std::string(info.param.name); });

class SimpleWindowDelegateTest : public ShellTest {
 protected:
  // A delegate framing a view that hosts |browser_| (with its host's TryCloseBrowser answer).
  CefRefPtr<SimpleWindowDelegate> MakeDelegateWithBrowser() {
    // Without this step the view has no browser, and CanClose would return true without asking
    // anyone.
    view_->set_browser(browser_.get());
    return new SimpleWindowDelegate(view_.get(), CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_MAXIMIZED);
  }

  CefRefPtr<FakeBrowser> browser_ = new FakeBrowser(1);
  CefRefPtr<FakeBrowserView> view_ = new FakeBrowserView;
  CefRefPtr<FakeWindow> window_ = new FakeWindow(nullptr);
};

// With a null view the adding and focusing steps drop out, but the window is still maximized,
// shown and maximized again.
TEST_F(SimpleWindowDelegateTest, WindowWhoseViewIsGoneIsShownEmpty) {
  CefWindow::CreateTopLevelWindow(
      new SimpleWindowDelegate(nullptr, CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_MAXIMIZED));

  const CefRefPtr<FakeWindow>& fake = runtime().windows.at(0).window;
  EXPECT_THAT(fake->log().calls(), ElementsAre("Maximize", "Show", "Maximize"));
  EXPECT_TRUE(fake->children().empty());
}

TEST_F(SimpleWindowDelegateTest, PrefersEightHundredBySixHundredForAnyViewWithNoLimits) {
  CefRefPtr<SimpleWindowDelegate> delegate =
      new SimpleWindowDelegate(view_.get(), CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_NORMAL);
  // A null view, the browser view and a window get the same answers, so the delegate does not
  // depend on which view is asking.
  const CefRefPtr<CefView> views[] = {nullptr, view_.get(), window_.get()};
  for (const CefRefPtr<CefView>& view : views) {
    EXPECT_EQ(CefSize(800, 600), delegate->GetPreferredSize(view));
    // An empty size stands for no limit in that direction.
    EXPECT_TRUE(delegate->GetMinimumSize(view).IsEmpty());
    EXPECT_TRUE(delegate->GetMaximumSize(view).IsEmpty());
  }
}

// The delegate hands back what it was given. Even 7 comes out of GetInitialShowState unchanged; it
// is not clamped to a known state.
TEST_F(SimpleWindowDelegateTest, ReportsTheShowStateAndRuntimeStyleItWasBuiltWith) {
  const struct {
    int show_state;
    cef_runtime_style_t style;
  } cases[] = {
      {CEF_SHOW_STATE_NORMAL, CEF_RUNTIME_STYLE_ALLOY},
      {CEF_SHOW_STATE_MINIMIZED, CEF_RUNTIME_STYLE_CHROME},
      {CEF_SHOW_STATE_MAXIMIZED, CEF_RUNTIME_STYLE_DEFAULT},
      {CEF_SHOW_STATE_FULLSCREEN, CEF_RUNTIME_STYLE_ALLOY},
      {CEF_SHOW_STATE_HIDDEN, CEF_RUNTIME_STYLE_CHROME},
      {7, CEF_RUNTIME_STYLE_ALLOY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.show_state);
    CefRefPtr<SimpleWindowDelegate> delegate =
        new SimpleWindowDelegate(view_.get(), c.style, static_cast<cef_show_state_t>(c.show_state));
    EXPECT_EQ(c.show_state, delegate->GetInitialShowState(window_.get()));
    EXPECT_EQ(c.style, delegate->GetWindowRuntimeStyle());
  }
}

// The browser's answer changes from true to false between the two calls. A delegate that
// remembered the first answer would fail the second check, and the log would hold one entry
// instead of two.
TEST_F(SimpleWindowDelegateTest, CanCloseAsksTheBrowserOnEveryAttemptAndPassesOnItsAnswer) {
  CefRefPtr<SimpleWindowDelegate> delegate = MakeDelegateWithBrowser();

  browser_->host()->set_try_close_result(true);
  EXPECT_TRUE(delegate->CanClose(window_.get()));
  browser_->host()->set_try_close_result(false);
  EXPECT_FALSE(delegate->CanClose(window_.get()));

  EXPECT_THAT(browser_->host()->log().calls(), ElementsAre("TryCloseBrowser", "TryCloseBrowser"));
}

// With no browser to ask, the answer has to be true, or nothing could ever permit the window to
// close.
TEST_F(SimpleWindowDelegateTest, CanCloseWithoutABrowserLetsTheWindowGo) {
  CefRefPtr<SimpleWindowDelegate> no_view =
      new SimpleWindowDelegate(nullptr, CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_NORMAL);
  EXPECT_TRUE(no_view->CanClose(window_.get()));

  // The view exists but its browser is not created yet, or has closed.
  CefRefPtr<SimpleWindowDelegate> no_browser =
      new SimpleWindowDelegate(view_.get(), CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_NORMAL);
  EXPECT_TRUE(no_browser->CanClose(window_.get()));
}

TEST_F(SimpleWindowDelegateTest, WindowDestroyedReleasesTheBrowserViewAndLaterClosesAreAllowed) {
  CefRefPtr<SimpleWindowDelegate> delegate = MakeDelegateWithBrowser();
  // Makes the last checks meaningful: if the delegate still held the view, CanClose would ask this
  // browser and return false.
  browser_->host()->set_try_close_result(false);
  // The delegate's reference is the second one. It has to be gone after OnWindowDestroyed, or the
  // view would live as long as the delegate does.
  EXPECT_FALSE(view_->HasOneRef());

  delegate->OnWindowDestroyed(window_.get());

  EXPECT_TRUE(view_->HasOneRef());
  EXPECT_TRUE(delegate->CanClose(window_.get()));
  // Confirms that true came from having no view, not from a browser that agreed to close.
  EXPECT_EQ(0, browser_->host()->log().Count("TryCloseBrowser"));
}

// Returning true tells CEF that the event was handled, so it goes no further. The four event types
// are tried separately because the answer must not depend on the phase of the key press.
TEST_F(SimpleWindowDelegateTest, SwallowsEveryUnhandledKeyEvent) {
  CefRefPtr<SimpleWindowDelegate> delegate = MakeDelegateWithBrowser();
  for (cef_key_event_type_t type :
       {KEYEVENT_RAWKEYDOWN, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR}) {
    CefKeyEvent event;
    event.type = type;
    event.windows_key_code = 0x74;  // F5
    EXPECT_TRUE(delegate->OnKeyEvent(window_.get(), event)) << "type " << type;
  }
}

// These answers together give the user a normal title bar and a window that can be resized,
// maximized and minimized.
TEST_F(SimpleWindowDelegateTest, KeepsAFramedResizableWindow) {
  CefRefPtr<SimpleWindowDelegate> delegate = MakeDelegateWithBrowser();
  EXPECT_FALSE(delegate->IsFrameless(window_.get()));
  EXPECT_TRUE(delegate->WithStandardWindowButtons(window_.get()));
  EXPECT_TRUE(delegate->CanResize(window_.get()));
  EXPECT_TRUE(delegate->CanMaximize(window_.get()));
  EXPECT_TRUE(delegate->CanMinimize(window_.get()));
}

}  // namespace
