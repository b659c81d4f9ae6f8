// The handler's Win32 paths on real windows of the test's own: capture blanking, the hot-key
// probe and the native caption. A spy on user32 shows each call and its arguments, also
// where the system (Wine) only stubs the function.
#include <windows.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"
#include "tests/windows/user32_spy.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeBrowserView;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kProbeId = 100;  // the hot-key id the handler probes with

// A top-level window of this process, destroyed with the object.
class TestWindow {
 public:
  explicit TestWindow(const wchar_t* text)
      : handle_(CreateWindowExW(0, L"STATIC", text, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 200, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
  ~TestWindow() {
    if (handle_) DestroyWindow(handle_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND handle() const { return handle_; }

  std::u16string Text() const {
    wchar_t text[256] = {};
    const int length = GetWindowTextW(handle_, text, 256);
    return std::u16string(text, text + length);  // wchar_t is UTF-16 on Windows
  }

  // What the system reports; 0xFFFF when it answers nothing.
  DWORD Affinity() const {
    DWORD affinity = 0xFFFF;
    GetWindowDisplayAffinity(handle_, &affinity);
    return affinity;
  }

 private:
  HWND handle_;
};

bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

class Win32PathsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(nullptr, window_.handle()) << "CreateWindowExW failed: " << GetLastError();
  }

  // A browser whose host's native window is |window|, in Alloy style like the handler.
  static CefRefPtr<FakeBrowser> BrowserIn(HWND window) {
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
    browser->host()->set_window_handle(window);
    return browser;
  }

  TestWindow window_{L"initial"};
  CefRefPtr<SimpleHandler> handler_ = new SimpleHandler(/*is_alloy_style=*/true);
};

TEST_F(Win32PathsTest, CreationMarksTheWindowMonitorOnlyThenProbesTheHotKeyAndLetsItGo) {
  const HWND window = window_.handle();
  CefRefPtr<FakeBrowser> browser = BrowserIn(window);
  {
    User32Spy spy;
    handler_->OnAfterCreated(browser.get());

    ASSERT_THAT(spy.calls(),
                ElementsAre(User32Spy::Call("SetWindowDisplayAffinity", window, WDA_MONITOR),
                            User32Spy::Call("RegisterHotKey", window, kProbeId, MOD_WIN, 0),
                            User32Spy::Call("UnregisterHotKey", window, kProbeId)));
    EXPECT_TRUE(spy.results()[1]) << "MOD_WIN with no key is free on this system";
  }
  // No registration is left: the same one goes through now (and is let go again).
  EXPECT_TRUE(RegisterHotKey(window, kProbeId, MOD_WIN, 0)) << GetLastError();
  EXPECT_TRUE(UnregisterHotKey(window, kProbeId));
  EXPECT_THAT(browser->host()->log().calls(), ElementsAre("SetFocus(true)"));
}

TEST_F(Win32PathsTest, AHotKeyHeldElsewhereIsNotUnregistered) {
  TestWindow other(L"other");
  ASSERT_TRUE(RegisterHotKey(other.handle(), 7, MOD_WIN, 0)) << GetLastError();
  const HWND window = window_.handle();
  {
    User32Spy spy;
    handler_->OnAfterCreated(BrowserIn(window).get());

    EXPECT_THAT(spy.calls(),
                ElementsAre(User32Spy::Call("SetWindowDisplayAffinity", window, WDA_MONITOR),
                            User32Spy::Call("RegisterHotKey", window, kProbeId, MOD_WIN, 0)));
  }
  // The other window's registration still stands.
  EXPECT_FALSE(RegisterHotKey(window, kProbeId, MOD_WIN, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED), GetLastError());
  EXPECT_TRUE(UnregisterHotKey(other.handle(), 7));
}

TEST_F(Win32PathsTest, TheSystemReportsMonitorAffinityForTheBrowsersWindow) {
  handler_->OnAfterCreated(BrowserIn(window_.handle()).get());

  // What this system keeps of an affinity, on a window the test marks itself.
  TestWindow probe(L"probe");
  SetWindowDisplayAffinity(probe.handle(), WDA_MONITOR);
  if (probe.Affinity() != WDA_MONITOR) {
    // Wine stubs SetWindowDisplayAffinity (it fails, and GetWindowDisplayAffinity answers
    // WDA_NONE): the browser's window keeps what a window marked so keeps there; the spy tests
    // show the call itself.
    ASSERT_TRUE(RunningUnderWine()) << "only Wine is known to keep no display affinity";
    EXPECT_EQ(static_cast<DWORD>(WDA_NONE), probe.Affinity());
    EXPECT_EQ(probe.Affinity(), window_.Affinity());
    return;
  }
  EXPECT_EQ(static_cast<DWORD>(WDA_MONITOR), window_.Affinity());  // 1, not 0x11
}

TEST_F(Win32PathsTest, ABrowserWithoutANativeWindowMakesNoWin32CallAndIsStillFocused) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(2);  // its host has no window handle
  User32Spy spy;

  handler_->OnAfterCreated(browser.get());
  handler_->OnTitleChange(browser.get(), u"title");

  EXPECT_THAT(spy.calls(), IsEmpty());
  EXPECT_THAT(browser->host()->log().calls(), ElementsAre("SetFocus(true)"));
}

TEST_F(Win32PathsTest, ViewsHostedBrowserTitlesItsViewsWindowNotTheNativeOne) {
  CefRefPtr<FakeBrowser> browser = BrowserIn(window_.handle());
  CefBrowserView::CreateBrowserView(nullptr, "about:blank", CefBrowserSettings(), nullptr, nullptr,
                                    nullptr);
  CefRefPtr<FakeBrowserView> view = runtime().browser_views.back().view;
  view->set_browser(browser.get());
  CefRefPtr<CefWindow> views_window = CefWindow::CreateTopLevelWindow(nullptr);
  views_window->AddChildView(view.get());
  User32Spy spy;

  handler_->OnTitleChange(browser.get(), u"\u00e9t\u00e9");

  EXPECT_EQ(u"\u00e9t\u00e9", views_window->GetTitle().ToString16());
  EXPECT_THAT(spy.calls(), IsEmpty());
  EXPECT_EQ(u"initial", window_.Text());
}

struct TitleCase {
  const char* name;
  bool is_alloy_style;
  std::u16string title;
  std::u16string caption;  // the window's text afterwards
};

void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.name;
}

class NativeTitleTest : public Win32PathsTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(NativeTitleTest, TitleOfABrowserWithoutAViewBecomesItsWindowText) {
  const TitleCase& c = GetParam();
  handler_ = nullptr;  // one handler at a time
  handler_ = new SimpleHandler(c.is_alloy_style);

  handler_->OnTitleChange(BrowserIn(window_.handle()).get(), c.title);

  EXPECT_EQ(c.caption, window_.Text());
}

INSTANTIATE_TEST_SUITE_P(
    Titles, NativeTitleTest,
    testing::Values(TitleCase{"Ascii", true, u"Aurelith", u"Aurelith"},
                    TitleCase{"Latin1", true, u"\u00e9t\u00e9", u"\u00e9t\u00e9"},
                    TitleCase{"BeyondTheBmp", true, u"\u03a9 \u2713 \U0001F600",
                              u"\u03a9 \u2713 \U0001F600"},
                    TitleCase{"Empty", true, u"", u""},
                    TitleCase{"ChromeStyleKeepsTheCaption", false, u"\u00e9t\u00e9", u"initial"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

}  // namespace
