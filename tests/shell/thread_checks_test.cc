// Every shell callback that acts stops the process when the runtime calls it on the wrong
// thread, in any build.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/simple_app.h"
#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"
#include "window/simple_browser_view_delegate.h"
#include "window/simple_window_delegate.h"

namespace {

using cef_testing::FakeBrowser;

// One shape for all the cases. Those that test the app, the window delegate or the browser view
// delegate ignore both arguments and build their own object.
typedef std::function<void(SimpleHandler&, CefRefPtr<FakeBrowser>)> Call;

// Pairs a callback with its proper thread, from which the test works out the wrong one to call it
// on.
struct WrongThreadCase {
  const char* name;
  cef_thread_id_t home;  // the thread the callback belongs to; the test calls it on the other
  Call call;
};

// Prints the name in failure messages, as a std::function has no readable form.
void PrintTo(const WrongThreadCase& c, std::ostream* os) {
  *os << c.name;
}

class WrongThreadDeathTest : public ShellTestWithParam<WrongThreadCase> {};

// The test's own thread counts as the UI thread. A callback that belongs to the UI thread is
// therefore sent to the IO thread, and one that belongs to the IO thread is simply called in
// place.
TEST_P(WrongThreadDeathTest, StopsTheProcess) {
  // Has the child process start the test binary afresh, since forking a process that has several
  // threads can leave locks held forever.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const WrongThreadCase& c = GetParam();
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(/*is_alloy_style=*/true);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  // Wrapping the call delays it until the death assertion runs it, on whichever thread the branch
  // picks.
  auto call = [&] { c.call(*handler, browser); };

  if (c.home == TID_UI) {
    // The pattern names the expected thread. A crash for another reason, or a check for the wrong
    // thread, does not match and fails the test.
    EXPECT_DEATH(runtime().RunOnIoThread(call), "Check failed: CefCurrentlyOn\\(TID_UI\\)");
  } else {
    EXPECT_DEATH(call(), "Check failed: CefCurrentlyOn\\(TID_IO\\)");
  }
}

// Builds a key event for the two keyboard cases; 0x7B is the virtual key code of F12. The other
// fields keep their defaults.
CefKeyEvent F12() {
  CefKeyEvent event;
  event.windows_key_code = 0x7B;
  return event;
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, WrongThreadDeathTest,
    testing::Values(
        WrongThreadCase{
            "OnTitleChange", TID_UI,
            [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) { h.OnTitleChange(b.get(), "title"); }},
        WrongThreadCase{"OnBeforePopup", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          CefWindowInfo window_info;
                          CefRefPtr<CefClient> client;
                          CefBrowserSettings settings;
                          CefRefPtr<CefDictionaryValue> extra_info;
                          bool no_javascript_access = false;
                          h.OnBeforePopup(b.get(), b->GetMainFrame(), "https://a.example/", "",
                                          WOD_NEW_POPUP, true, CefPopupFeatures(), window_info,
                                          client, settings, extra_info, &no_javascript_access);
                        }},
        WrongThreadCase{
            "OnAfterCreated", TID_UI,
            [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) { h.OnAfterCreated(b.get()); }},
        WrongThreadCase{"DoClose", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) { h.DoClose(b.get()); }},
        WrongThreadCase{
            "OnBeforeClose", TID_UI,
            [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) { h.OnBeforeClose(b.get()); }},
        WrongThreadCase{"OnLoadEnd", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnLoadEnd(b.get(), b->GetMainFrame(), 200);
                        }},
        WrongThreadCase{"OnLoadError", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnLoadError(b.get(), b->GetMainFrame(), ERR_FAILED, "failed",
                                        "https://a.example/");
                        }},
        WrongThreadCase{"OnRenderProcessTerminated", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnRenderProcessTerminated(b.get(), TS_PROCESS_CRASHED, 11, "crashed");
                        }},
        WrongThreadCase{"OnRenderProcessUnresponsive", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnRenderProcessUnresponsive(b.get(), nullptr);
                        }},
        WrongThreadCase{"OnRenderProcessResponsive", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnRenderProcessResponsive(b.get());
                        }},
        WrongThreadCase{"OnBeforeContextMenu", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnBeforeContextMenu(b.get(), b->GetMainFrame(), nullptr,
                                                new cefrt::MenuModelImpl);
                        }},
        WrongThreadCase{"OnPreKeyEvent", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          bool is_keyboard_shortcut = false;
                          h.OnPreKeyEvent(b.get(), F12(), nullptr, &is_keyboard_shortcut);
                        }},
        WrongThreadCase{"OnKeyEvent", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnKeyEvent(b.get(), F12(), nullptr);
                        }},
        WrongThreadCase{"OnGotFocus", TID_UI,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) { h.OnGotFocus(b.get()); }},
        WrongThreadCase{"GetResourceRequestHandler", TID_IO,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          bool disable_default_handling = false;
                          h.GetResourceRequestHandler(b.get(), b->GetMainFrame(),
                                                      CefRequest::Create(), true, false, "",
                                                      disable_default_handling);
                        }},
        WrongThreadCase{"OnBeforeResourceLoad", TID_IO,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnBeforeResourceLoad(b.get(), b->GetMainFrame(), CefRequest::Create(),
                                                 nullptr);
                        }},
        WrongThreadCase{"OnResourceResponse", TID_IO,
                        [](SimpleHandler& h, CefRefPtr<FakeBrowser> b) {
                          h.OnResourceResponse(b.get(), b->GetMainFrame(), CefRequest::Create(),
                                               CefResponse::Create());
                        }},
        WrongThreadCase{"OnContextInitialized", TID_UI,
                        [](SimpleHandler&, CefRefPtr<FakeBrowser>) {
                          CefRefPtr<SimpleApp> app = new SimpleApp;
                          app->OnContextInitialized();
                        }},
        WrongThreadCase{"GetDefaultClient", TID_UI,
                        [](SimpleHandler&, CefRefPtr<FakeBrowser>) {
                          CefRefPtr<SimpleApp> app = new SimpleApp;
                          app->GetDefaultClient();
                        }},
        WrongThreadCase{"OnWindowCreated", TID_UI,
                        [](SimpleHandler&, CefRefPtr<FakeBrowser>) {
                          CefRefPtr<SimpleWindowDelegate> delegate = new SimpleWindowDelegate(
                              nullptr, CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_NORMAL);
                          delegate->OnWindowCreated(new cef_testing::FakeWindow(nullptr));
                        }},
        WrongThreadCase{"CanClose", TID_UI,
                        [](SimpleHandler&, CefRefPtr<FakeBrowser>) {
                          CefRefPtr<SimpleWindowDelegate> delegate = new SimpleWindowDelegate(
                              nullptr, CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_NORMAL);
                          delegate->CanClose(nullptr);
                        }},
        WrongThreadCase{"OnPopupBrowserViewCreated", TID_UI,
                        [](SimpleHandler&, CefRefPtr<FakeBrowser>) {
                          CefRefPtr<SimpleBrowserViewDelegate> delegate =
                              new SimpleBrowserViewDelegate(CEF_RUNTIME_STYLE_ALLOY);
                          delegate->OnPopupBrowserViewCreated(
                              nullptr, new cef_testing::FakeBrowserView, false);
                        }}),
    [](const testing::TestParamInfo<WrongThreadCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
