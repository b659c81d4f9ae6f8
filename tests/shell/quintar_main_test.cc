/*
 * Runs RunQuintar against a fake runtime that records the calls it gets and returns results set
 * beforehand. A test sets the results, calls RunQuintar once and then reads the records: the order
 * of the calls, their arguments and the code that came back. Three ways out are covered: a
 * sub-process, a failed initialization and a full run of the browser process. In the last test
 * message_loop_body takes the place of the loop and plays the browser's events in it.
 */
#include "app/quintar_main.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeWindow;
using testing::ElementsAre;

// The main arguments as the platform's entry point makes them from the process's own: argc and
// argv elsewhere; on Windows only the module instance, which stands for this process.
CefMainArgs MainArgs(int argc, char** argv) {
#if defined(_WIN32)
  return CefMainArgs(GetModuleHandleW(nullptr));
#else
  return CefMainArgs(argc, argv);
#endif
}

// Compares argv as a pointer: the array itself must be passed on, and a copy with equal strings
// would fail.
void ExpectMainArgs(const CefMainArgs& passed, int argc, char** argv) {
#if defined(_WIN32)
  EXPECT_EQ(GetModuleHandleW(nullptr), passed.instance);
#else
  EXPECT_EQ(argc, passed.argc);
  EXPECT_EQ(argv, passed.argv);
#endif
}

// These tests set no results of their own, so they count on the fake's state after Reset leading
// through the browser process's path to its end.
class StartUpTest : public ShellTest {
 protected:
  CefMainArgs args() { return MainArgs(1, argv_); }

  // The one sandbox record must be the one handed to every function that takes it.
  void ExpectOneSandboxRecordPassedThroughout() {
    // Guards the index below. A failed ASSERT leaves this helper only; the test that called it
    // goes on.
    ASSERT_EQ(1u, runtime().sandboxes_created.size());
    void* record = runtime().sandboxes_created[0];
    ASSERT_EQ(1u, runtime().execute_process_calls.size());
    EXPECT_EQ(record, runtime().execute_process_calls[0].sandbox_info);
    // Passes with no initialize call at all, so a test that needs one has to check the count
    // itself.
    for (const cef_testing::InitializeCall& call : runtime().initialize_calls) {
      EXPECT_EQ(record, call.sandbox_info);
    }
    // One entry, the same pointer: the record is neither left undestroyed nor destroyed twice.
    EXPECT_THAT(runtime().sandboxes_destroyed, ElementsAre(record));
  }

  // Members rather than locals, so that the pointers stay valid after args() returns and can be
  // compared after the run. The seven letters and the closing zero fill the eight bytes, and argv_
  // ends in null as the argv of main does.
  char program_[8] = "quintar";
  char* argv_[2] = {program_, nullptr};
};

class SubProcess : public ShellTestWithParam<int> {};

TEST_P(SubProcess, ReturnsItsExitCodeWithoutStartingTheBrowserProcess) {
  // A result of 0 or more from CefExecuteProcess means that this process was a sub-process and its
  // work is done.
  runtime().execute_process_result = GetParam();
  char program[] = "quintar";
  char type[] = "--type=renderer";
  char* argv[] = {program, type, nullptr};

  EXPECT_EQ(GetParam(), RunQuintar(MainArgs(2, argv)));

  // The exact list also rules out CefInitialize and the message loop, while the sandbox record
  // must still be destroyed on this early way out.
  EXPECT_THAT(runtime().calls.calls(), ElementsAre("cef_sandbox_info_create", "CefExecuteProcess",
                                                   "cef_sandbox_info_destroy"));
  ASSERT_EQ(1u, runtime().execute_process_calls.size());
  const cef_testing::ExecuteProcessCall& call = runtime().execute_process_calls[0];
  EXPECT_EQ(nullptr, call.application);
  ExpectMainArgs(call.args, 2, argv);
  EXPECT_EQ(call.sandbox_info, runtime().sandboxes_created.at(0));
  EXPECT_THAT(runtime().sandboxes_destroyed, ElementsAre(call.sandbox_info));
  // No handler is alive after the run, as the browser side was not started.
  EXPECT_EQ(nullptr, SimpleHandler::Instance());
}

// 0 is a sub-process that ended well, not the browser process.
INSTANTIATE_TEST_SUITE_P(ExitCodes, SubProcess, testing::Values(0, 7, 255));

class FailedInitialize : public ShellTestWithParam<int> {};

TEST_P(FailedInitialize, ReturnsTheRuntimesExitCodeAndRunsNoLoop) {
  // The two results belong together: once CefInitialize has failed, the process's code has to come
  // from CefGetExitCode.
  runtime().initialize_result = false;
  runtime().exit_code = GetParam();
  char program[] = "quintar";
  char* argv[] = {program, nullptr};

  EXPECT_EQ(GetParam(), RunQuintar(MainArgs(1, argv)));

  // CefShutdown must be absent, because it may only follow a successful CefInitialize. The sandbox
  // record is destroyed all the same.
  EXPECT_THAT(runtime().calls.calls(),
              ElementsAre("cef_sandbox_info_create", "CefExecuteProcess", "CefInitialize",
                          "CefGetExitCode", "cef_sandbox_info_destroy"));
  ASSERT_EQ(1u, runtime().sandboxes_created.size());
  EXPECT_EQ(runtime().sandboxes_created[0], runtime().initialize_calls.at(0).sandbox_info);
  EXPECT_THAT(runtime().sandboxes_destroyed, ElementsAre(runtime().sandboxes_created[0]));
}

// With -3 the test shows that a negative code comes back unchanged.
INSTANTIATE_TEST_SUITE_P(ExitCodes, FailedInitialize, testing::Values(1, 42, -3));

TEST_F(StartUpTest, BrowserProcessInitializesRunsTheLoopShutsDownThenDestroysTheSandbox) {
  EXPECT_EQ(0, RunQuintar(args()));

  // The sandbox record has to outlast the framework's use of it, so its destruction comes after
  // CefShutdown.
  EXPECT_THAT(runtime().calls.calls(),
              ElementsAre("cef_sandbox_info_create", "CefExecuteProcess", "CefInitialize",
                          "CefRunMessageLoop", "CefShutdown", "cef_sandbox_info_destroy"));
  ExpectOneSandboxRecordPassedThroughout();
  ASSERT_EQ(1u, runtime().initialize_calls.size());
  EXPECT_EQ(nullptr, runtime().execute_process_calls[0].application);
  ExpectMainArgs(runtime().initialize_calls[0].args, 1, argv_);
}

TEST_F(StartUpTest, SettingsKeepEverythingInMemoryWithTheProductNameAndNoDebugPort) {
  ASSERT_EQ(0, RunQuintar(args()));
  ASSERT_EQ(1u, runtime().initialize_calls.size());
  const CefSettings& s = runtime().initialize_calls[0].settings;

  EXPECT_EQ(sizeof(CefSettings), s.size);
  EXPECT_EQ("Quintar/1.0", s.user_agent_product.ToString());
  EXPECT_EQ(0, s.no_sandbox);
  // With both at 0 the framework runs its loop inside CefRunMessageLoop on the calling thread, the
  // way the call order in these tests expects.
  EXPECT_EQ(0, s.multi_threaded_message_loop);
  EXPECT_EQ(0, s.external_message_pump);
  EXPECT_EQ(0, s.command_line_args_disabled);
  EXPECT_EQ(0, s.windowless_rendering_enabled);
  // With no cache path the framework keeps cookies, cache and other profile data in memory instead
  // of on disk.
  EXPECT_TRUE(s.cache_path.empty());
  EXPECT_TRUE(s.root_cache_path.empty());
  // Must stay empty, since a full user agent string would override the product name checked above.
  EXPECT_TRUE(s.user_agent.empty());
  EXPECT_EQ(0, s.persist_session_cookies);
  EXPECT_EQ(0, s.remote_debugging_port);
}

TEST_F(StartUpTest, ApplicationHandsOutOneBrowserProcessHandler) {
  ASSERT_EQ(0, RunQuintar(args()));
  ASSERT_EQ(1u, runtime().initialize_calls.size());
  CefRefPtr<CefApp> app = runtime().initialize_calls[0].application;
  ASSERT_NE(nullptr, app);

  // Compares pointers over three calls: a handler made anew for each call would be non-null too,
  // but would fail here.
  CefRefPtr<CefBrowserProcessHandler> first = app->GetBrowserProcessHandler();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, app->GetBrowserProcessHandler());
  EXPECT_EQ(first, app->GetBrowserProcessHandler());
}

// The whole life as the runtime drives it: the context comes up inside the loop, the browser
// appears, the user closes the window, and the last OnBeforeClose ends the loop.
TEST_F(StartUpTest, ClosingTheOnlyWindowEndsTheLoopAndTheProcessExitsCleanly) {
  bool window_stayed_open_while_closing = false;
  bool window_closed = false;
  // Runs inside RunQuintar, so a failed ASSERT leaves only the lambda. The two flags carry what it
  // saw to the checks after the run.
  runtime().message_loop_body = [&] {
    CefRefPtr<CefApp> app = runtime().initialize_calls.at(0).application;
    app->GetBrowserProcessHandler()->OnContextInitialized();
    ASSERT_EQ(1u, runtime().browser_views.size());
    ASSERT_EQ(1u, runtime().windows.size());
    CefRefPtr<cef_testing::FakeBrowserView> view = runtime().browser_views[0].view;
    CefRefPtr<FakeWindow> window = runtime().windows[0].window;
    CefRefPtr<CefLifeSpanHandler> life_span =
        runtime().browser_views[0].client->GetLifeSpanHandler();

    // The test plays the runtime's part here: it makes the browser, gives it the style the view
    // asks for, ties it to the view and only then announces it to the handler.
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
    browser->host()->set_runtime_style(CEF_RUNTIME_STYLE_ALLOY);
    view->set_browser(browser.get());
    life_span->OnAfterCreated(browser.get());

    // The close button: the browser starts closing and the window must wait for it.
    browser->host()->set_try_close_result(false);
    window->Close();
    window_stayed_open_while_closing = !window->IsClosed();
    EXPECT_EQ(0, runtime().calls.Count("CefQuitMessageLoop"));

    // The second half of the close: OnBeforeClose for the last browser quits the loop. Once the
    // view has no browser, the repeated Close has nothing left to wait for and goes through.
    EXPECT_FALSE(life_span->DoClose(browser.get()));
    life_span->OnBeforeClose(browser.get());
    view->set_browser(nullptr);
    window->Close();
    window_closed = window->IsClosed();
  };

  EXPECT_EQ(0, RunQuintar(args()));

  EXPECT_TRUE(window_stayed_open_while_closing);
  EXPECT_TRUE(window_closed);
  // CefQuitMessageLoop stands between the loop and the shutdown because it is recorded while the
  // loop's body is still running.
  EXPECT_THAT(runtime().calls.calls(),
              ElementsAre("cef_sandbox_info_create", "CefExecuteProcess", "CefInitialize",
                          "CefRunMessageLoop", "CefQuitMessageLoop", "CefShutdown",
                          "cef_sandbox_info_destroy"));
  ExpectOneSandboxRecordPassedThroughout();
}

}  // namespace
