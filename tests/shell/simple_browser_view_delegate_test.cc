/*
 * Checks which window a popup ends up in and which runtime style the delegates report. A
 * parameterized case builds one delegate with a style, passes it fake browser views, and then
 * reads the windows the fake runtime recorded, in the order they were made. One test sends two
 * popups through the same delegate; another first asks for a popup's delegate and opens a nested
 * popup through the answer. The style given to the constructor must come back both from the new
 * window's delegate and from the browser view delegate itself.
 */
#include "window/simple_browser_view_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/shell/shell_test.h"
#include "window/simple_window_delegate.h"

namespace {

using cef_testing::FakeBrowserView;
using cef_testing::WindowCreation;
using testing::ElementsAre;

struct PopupCase {
  cef_runtime_style_t style;
  bool is_devtools;
};

void PrintTo(const PopupCase& c, std::ostream* os) {
  *os << "style " << c.style << (c.is_devtools ? ", devtools" : ", page");
}

class PopupTest : public ShellTestWithParam<PopupCase> {
 protected:
  // The window a popup got must be a new shell window, shown normally, in |style|, that
  // frames |popup| alone.
  void ExpectPopupWindow(const WindowCreation& created, CefRefPtr<FakeBrowserView> popup,
                         cef_runtime_style_t style) {
    // A null delegate fails here too, before the next line would use it. The ASSERT leaves this
    // helper, not the calling test, which goes on with its next check.
    ASSERT_NE(nullptr, dynamic_cast<SimpleWindowDelegate*>(created.delegate.get()));
    EXPECT_EQ(CEF_SHOW_STATE_NORMAL, created.delegate->GetInitialShowState(created.window));
    EXPECT_EQ(style, created.delegate->GetWindowRuntimeStyle());
    // Matches exactly one child, so a window that also took in the opener's view would fail.
    EXPECT_THAT(created.window->children(), ElementsAre(popup));
  }
};

TEST_P(PopupTest, EveryPopupGetsANewWindowOfItsOwn) {
  const PopupCase& c = GetParam();
  CefRefPtr<SimpleBrowserViewDelegate> delegate = new SimpleBrowserViewDelegate(c.style);
  CefRefPtr<FakeBrowserView> main_view = new FakeBrowserView(delegate.get());
  CefRefPtr<FakeBrowserView> first = new FakeBrowserView;
  CefRefPtr<FakeBrowserView> second = new FakeBrowserView;

  EXPECT_TRUE(delegate->OnPopupBrowserViewCreated(main_view.get(), first.get(), c.is_devtools));
  EXPECT_TRUE(delegate->OnPopupBrowserViewCreated(main_view.get(), second.get(), c.is_devtools));

  // Has to be an ASSERT, because the indexes below would otherwise run past the end.
  ASSERT_EQ(2u, runtime().windows.size());
  ExpectPopupWindow(runtime().windows[0], first, c.style);
  ExpectPopupWindow(runtime().windows[1], second, c.style);
  EXPECT_NE(runtime().windows[0].window, runtime().windows[1].window);
  EXPECT_NE(runtime().windows[0].delegate, runtime().windows[1].delegate);
  EXPECT_TRUE(main_view->log().calls().empty());  // the opener keeps its own window
}

TEST_P(PopupTest, PopupOfAPopupIsHandledByTheSameDelegate) {
  const PopupCase& c = GetParam();
  CefRefPtr<SimpleBrowserViewDelegate> delegate = new SimpleBrowserViewDelegate(c.style);
  CefRefPtr<FakeBrowserView> main_view = new FakeBrowserView(delegate.get());
  CefRefPtr<FakeBrowserView> popup = new FakeBrowserView;
  CefRefPtr<FakeBrowserView> nested = new FakeBrowserView;
  const CefBrowserSettings settings;

  CefRefPtr<CefBrowserViewDelegate> popup_delegate =
      delegate->GetDelegateForPopupBrowserView(main_view.get(), settings, nullptr, c.is_devtools);
  // Compares identity: a new delegate built with the same style would not pass.
  EXPECT_EQ(static_cast<CefBrowserViewDelegate*>(delegate.get()), popup_delegate.get());

  // The opener is now the popup, not main_view. No window was made before this call, so the single
  // one counted below belongs to |nested|.
  EXPECT_TRUE(popup_delegate->OnPopupBrowserViewCreated(popup.get(), nested.get(), c.is_devtools));
  ASSERT_EQ(1u, runtime().windows.size());
  ExpectPopupWindow(runtime().windows[0], nested, c.style);
}

INSTANTIATE_TEST_SUITE_P(StylesAndKinds, PopupTest,
                         testing::Values(PopupCase{CEF_RUNTIME_STYLE_ALLOY, false},
                                         PopupCase{CEF_RUNTIME_STYLE_ALLOY, true},
                                         PopupCase{CEF_RUNTIME_STYLE_CHROME, false},
                                         PopupCase{CEF_RUNTIME_STYLE_DEFAULT, true}));

TEST(SimpleBrowserViewDelegateTest, ReportsTheRuntimeStyleItWasBuiltWith) {
  for (cef_runtime_style_t style :
       {CEF_RUNTIME_STYLE_DEFAULT, CEF_RUNTIME_STYLE_CHROME, CEF_RUNTIME_STYLE_ALLOY}) {
    CefRefPtr<SimpleBrowserViewDelegate> delegate = new SimpleBrowserViewDelegate(style);
    EXPECT_EQ(style, delegate->GetBrowserRuntimeStyle());
  }
}

}  // namespace
