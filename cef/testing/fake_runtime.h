#ifndef CEF_TESTING_FAKE_RUNTIME_H_
#define CEF_TESTING_FAKE_RUNTIME_H_

// The test double of the runtime: every process function and static creator of the API,
// answering what the test scripts in FakeRuntime and recording what the caller passed. One
// include gives a test all the fakes.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cef/common/menu_model_impl.h"
#include "cef/common/request_impl.h"
#include "cef/common/response_impl.h"
#include "cef/testing/call_log.h"
#include "cef/testing/fake_browser.h"
#include "cef/testing/fake_views.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

namespace cef_testing {

struct ExecuteProcessCall {
  CefMainArgs args;
  CefRefPtr<CefApp> application;
  void* sandbox_info;
};

struct InitializeCall {
  CefMainArgs args;
  CefSettings settings;
  CefRefPtr<CefApp> application;
  void* sandbox_info;
};

struct BrowserViewCreation {
  CefRefPtr<CefClient> client;
  std::string url;
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra_info;
  CefRefPtr<CefRequestContext> request_context;
  CefRefPtr<CefBrowserViewDelegate> delegate;
  CefRefPtr<FakeBrowserView> view;  // what CreateBrowserView returned
};

struct WindowCreation {
  CefRefPtr<CefWindowDelegate> delegate;
  CefRefPtr<FakeWindow> window;  // what CreateTopLevelWindow returned
};

struct PostedTask {
  cef_thread_id_t thread;
  CefRefPtr<CefTask> task;
  int64_t delay_ms;
  int64_t due_ms;  // the double's clock (now_ms) when it was posted, plus its delay
};

// The scripted answers and the records of the process functions. One per process; a test
// calls Reset in SetUp. The records keep what was passed alive, as the runtime would.
struct FakeRuntime {
  static FakeRuntime& Get();

  // Back to the defaults below; drops every record (and the references they hold).
  void Reset();

  // Sets the process's command line (read-only, through CefCommandLine::GetGlobalCommandLine)
  // as the runtime does at start-up. Reset sets it back to a bare program.
  void SetGlobalCommandLine(const std::vector<std::string>& argv);

  // Runs the tasks posted to |thread|, and those they post, in order; delays are ignored.
  // Returns how many ran. UI tasks run on the calling thread, IO tasks on the IO thread.
  int RunPendingTasks(cef_thread_id_t thread);
  // Runs the first task posted to |thread|; false when there is none.
  bool RunNextTask(cef_thread_id_t thread);
  // Moves the double's clock on by |ms|, running each UI task as it falls due (in order of
  // due time, then of posting; those posted meanwhile too, with the clock at their due time).
  // Returns how many ran. Tests of timers use this instead of RunPendingTasks.
  int AdvanceTime(int64_t ms);

  // Runs |work| on the double's IO thread (a real thread, the same for the whole process) and
  // returns once it has finished; that is where the runtime calls the IO-thread callbacks.
  void RunOnIoThread(const std::function<void()>& work);

  // --- What the process functions answer.
  int execute_process_result = -1;  // -1: this is the browser process
  bool initialize_result = true;
  int exit_code = 0;  // what CefGetExitCode returns
  // Run inside CefRunMessageLoop, where the runtime calls OnContextInitialized and the
  // browser events; after it the loop runs posted UI tasks until CefQuitMessageLoop.
  std::function<void()> message_loop_body;
  // The UI thread, for CefCurrentlyOn: the thread that made or last reset the runtime, which
  // is the thread that runs the test and CefRunMessageLoop.
  std::thread::id ui_thread = std::this_thread::get_id();
  // The double's clock, in ms: it moves only through AdvanceTime.
  int64_t now_ms = 0;

  // --- What was called.
  // Process functions in call order: "cef_sandbox_info_create", "CefExecuteProcess",
  // "CefInitialize", "CefRunMessageLoop", "CefQuitMessageLoop", "CefShutdown",
  // "CefGetExitCode", "cef_sandbox_info_destroy".
  CallLog calls;
  std::vector<void*> sandboxes_created;
  std::vector<void*> sandboxes_destroyed;
  std::vector<ExecuteProcessCall> execute_process_calls;
  std::vector<InitializeCall> initialize_calls;
  std::vector<BrowserViewCreation> browser_views;
  std::vector<WindowCreation> windows;
  std::vector<PostedTask> posted_tasks;  // not yet run

  // Internal state of the fake.
  bool quit_requested = false;
  std::set<void*> live_sandboxes;
  bool global_command_line_set = false;
};

}  // namespace cef_testing

#endif  // CEF_TESTING_FAKE_RUNTIME_H_
