/*
 * Calls SimpleApp's callbacks directly and reads what the fake runtime recorded of the views and
 * windows they made. OnContextInitialized is the turning point: before it there is no default
 * client, and after it there must be one view in one window with the handler as client. Style and
 * show state are checked by asking the recorded delegates, as the runtime would.
 * SimpleHandler::Instance() is shared state that follows the handler's life, so a null from it
 * means that the handler is gone.
 */
#include "app/simple_app.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"

namespace {

using cef_testing::BrowserViewCreation;
using cef_testing::FakeBrowser;
using cef_testing::WindowCreation;
using testing::ElementsAre;

// Compares with a freshly made settings object field by field, since the string fields hold
// pointers and the structs cannot be compared as bytes. Strings must be empty. A field that is not
// listed here goes unchecked.
void ExpectDefaultBrowserSettings(const CefBrowserSettings& s) {
  const CefBrowserSettings d;
  EXPECT_EQ(d.size, s.size);
  EXPECT_EQ(d.windowless_frame_rate, s.windowless_frame_rate);
  EXPECT_TRUE(s.standard_font_family.empty());
  EXPECT_TRUE(s.fixed_font_family.empty());
  EXPECT_EQ(d.default_font_size, s.default_font_size);
  EXPECT_EQ(d.default_fixed_font_size, s.default_fixed_font_size);
  EXPECT_EQ(d.minimum_font_size, s.minimum_font_size);
  EXPECT_TRUE(s.default_encoding.empty());
  EXPECT_EQ(d.javascript, s.javascript);
  EXPECT_EQ(d.javascript_close_windows, s.javascript_close_windows);
  EXPECT_EQ(d.javascript_access_clipboard, s.javascript_access_clipboard);
  EXPECT_EQ(d.image_loading, s.image_loading);
  EXPECT_EQ(d.local_storage, s.local_storage);
  EXPECT_EQ(d.databases, s.databases);
  EXPECT_EQ(d.webgl, s.webgl);
  EXPECT_EQ(d.background_color, s.background_color);
}

class SimpleAppTest : public ShellTest {
 protected:
  // What the first browser's creation must look like, whatever else is going on.
  void ExpectTheStartWindow() {
    // The counts come first because the lines below index element 0; they also fail if a second
    // view or window was opened.
    ASSERT_EQ(1u, runtime().browser_views.size());
    ASSERT_EQ(1u, runtime().windows.size());
    const BrowserViewCreation& view = runtime().browser_views[0];
    const WindowCreation& window = runtime().windows[0];

    ASSERT_NE(nullptr, SimpleHandler::Instance());
    // The cast makes both sides CefClient pointers, as a base class may lie at another address
    // than the whole object.
    EXPECT_EQ(static_cast<CefClient*>(SimpleHandler::Instance()), view.client.get());
    EXPECT_EQ(QUINTAR_START_URL, view.url);
    ExpectDefaultBrowserSettings(view.settings);
    EXPECT_EQ(nullptr, view.extra_info);
    EXPECT_EQ(nullptr, view.request_context);
    ASSERT_NE(nullptr, view.delegate);
    EXPECT_EQ(CEF_RUNTIME_STYLE_ALLOY, view.delegate->GetBrowserRuntimeStyle());

    ASSERT_NE(nullptr, window.delegate);
    EXPECT_EQ(CEF_SHOW_STATE_MAXIMIZED, window.delegate->GetInitialShowState(window.window));
    EXPECT_EQ(CEF_RUNTIME_STYLE_ALLOY, window.delegate->GetWindowRuntimeStyle());
    // The view must be the window's one child, which ties the two records to each other.
    EXPECT_THAT(window.window->children(), ElementsAre(view.view));
  }

  // Made when the fixture is constructed, which is before SetUp resets the runtime; the records
  // that the tests read come from later calls.
  CefRefPtr<SimpleApp> app_ = new SimpleApp;
};

TEST_F(SimpleAppTest, HasNoDefaultClientBeforeTheContextIsInitialized) {
  EXPECT_EQ(nullptr, app_->GetDefaultClient());
  EXPECT_TRUE(runtime().browser_views.empty());
}

TEST_F(SimpleAppTest, ContextInitializedOpensTheStartAddressInOneMaximizedAlloyWindow) {
  app_->OnContextInitialized();
  ExpectTheStartWindow();
}

TEST_F(SimpleAppTest, HandlerAcceptsTheAlloyBrowserItsViewAsksFor) {
  app_->OnContextInitialized();
  ASSERT_EQ(1u, runtime().browser_views.size());
  const BrowserViewCreation& view = runtime().browser_views[0];

  // The local holds the one reference to the new browser. If the handler lists the browser in
  // OnAfterCreated, a second one exists, HasOneRef is false and the child exits with 0; if not, it
  // exits with 1 and the test fails.
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  // Taken from the view's delegate, not written as a constant, so the test fails if the view asks
  // for a style that the handler does not accept.
  browser->host()->set_runtime_style(view.delegate->GetBrowserRuntimeStyle());
  CefRefPtr<CefLifeSpanHandler> life_span = view.client->GetLifeSpanHandler();

  // A mismatch stops the process; in a child process that shows as a failure, not a crash.
  EXPECT_EXIT(
      {
        life_span->OnAfterCreated(browser.get());
        std::exit(browser->HasOneRef() ? 1 : 0);  // 0: the handler listed it
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(SimpleAppTest, DefaultClientAfterTheContextIsTheHandlerAndEachCallHoldsAReference) {
  app_->OnContextInitialized();
  CefRefPtr<CefClient> first = app_->GetDefaultClient();
  CefRefPtr<CefClient> second = app_->GetDefaultClient();
  ASSERT_NE(nullptr, SimpleHandler::Instance());
  EXPECT_EQ(static_cast<CefClient*>(SimpleHandler::Instance()), first.get());
  EXPECT_EQ(first, second);

  // With the runtime's references gone, only the two handed out keep the handler alive.
  runtime().Reset();
  // Traces the count down: two references after the reset, one once first is cleared, none once
  // second is. Had a call returned a pointer without a reference of its own, the handler would be
  // gone too early.
  EXPECT_NE(nullptr, SimpleHandler::Instance());
  first = nullptr;
  EXPECT_NE(nullptr, SimpleHandler::Instance());
  second = nullptr;
  // app_ is still alive here, so this also shows that it keeps no reference to the handler.
  EXPECT_EQ(nullptr, SimpleHandler::Instance());
}

// Has a fixture of its own because of the parameter, so it cannot use ExpectTheStartWindow and
// repeats the checks that a switch might affect.
class SimpleAppCommandLineTest : public ShellTestWithParam<std::vector<std::string>> {};

TEST_P(SimpleAppCommandLineTest, ProcessSwitchesChangeNothingAboutTheStartWindow) {
  runtime().SetGlobalCommandLine(GetParam());
  // Made after the command line is set, so that a switch read in the constructor would show as
  // well as one read in OnContextInitialized.
  CefRefPtr<SimpleApp> app = new SimpleApp;
  app->OnContextInitialized();

  ASSERT_EQ(1u, runtime().browser_views.size());
  ASSERT_EQ(1u, runtime().windows.size());
  // An address on the command line, as a switch or as a bare argument, must not replace the start
  // address.
  EXPECT_EQ(QUINTAR_START_URL, runtime().browser_views[0].url);
  EXPECT_EQ(CEF_RUNTIME_STYLE_ALLOY, runtime().browser_views[0].delegate->GetBrowserRuntimeStyle());
  const WindowCreation& window = runtime().windows[0];
  EXPECT_EQ(CEF_SHOW_STATE_MAXIMIZED, window.delegate->GetInitialShowState(window.window));
  EXPECT_EQ(CEF_RUNTIME_STYLE_ALLOY, window.delegate->GetWindowRuntimeStyle());
}

// The first list has the program name alone and serves as the baseline. The others try the show
// state, the style by two different switches, and an address in both forms.
INSTANTIATE_TEST_SUITE_P(
    Switches, SimpleAppCommandLineTest,
    testing::Values(std::vector<std::string>{"quintar"},
                    std::vector<std::string>{"quintar", "--initial-show-state=normal"},
                    std::vector<std::string>{"quintar", "--initial-show-state=minimized",
                                             "--use-alloy-style=false"},
                    std::vector<std::string>{"quintar", "--use-chrome-style",
                                             "--url=https://elsewhere.example/"},
                    std::vector<std::string>{"quintar", "https://elsewhere.example/"}));

}  // namespace
