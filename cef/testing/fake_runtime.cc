/*
 * Defines the process functions, task posting and static creators of the API on top of one
 * FakeRuntime object, which holds both the answers a test scripts and the records it reads back.
 * Posted tasks wait in a single list until the test or CefRunMessageLoop takes them out; UI tasks
 * then run on the calling thread and IO tasks go through FakeIoThread. Reset, called before each
 * test, drops the records and makes its calling thread the UI thread.
 */
#include "cef/testing/fake_runtime.h"

#include <algorithm>
#include <utility>

#include "cef/common/command_line_impl.h"
#include "cef/testing/fake_io_thread.h"
#include "include/cef_sandbox_win.h"

namespace cef_testing {

namespace {

// Distinct heap objects, so a test can tell one record from another.
struct SandboxRecord {
  int serial;
};

bool RuntimeHasThread(cef_thread_id_t thread) {
  return thread == TID_UI || thread == TID_IO;
}

}  // namespace

FakeRuntime& FakeRuntime::Get() {
  // Never destroyed: records may hold objects whose destructors run late.
  static FakeRuntime* runtime = new FakeRuntime();
  return *runtime;
}

// Refills the same object, so references obtained from Get stay valid across a reset.
void FakeRuntime::Reset() {
  // Released after the fresh state is in place, so destructors that reach the runtime see it.
  FakeRuntime old = std::move(*this);
  *this = FakeRuntime();
  // The set holds void pointers, so each needs its real type back before it can be deleted.
  for (void* record : old.live_sandboxes) delete static_cast<SandboxRecord*>(record);
  if (old.global_command_line_set) {
    const char* argv[] = {"quintar"};
    cefrt::SetGlobalCommandLine(1, argv);
  }
}

void FakeRuntime::SetGlobalCommandLine(const std::vector<std::string>& argv) {
  std::vector<const char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(arg.c_str());
  cefrt::SetGlobalCommandLine(static_cast<int>(pointers.size()), pointers.data());
  global_command_line_set = true;
}

int FakeRuntime::RunPendingTasks(cef_thread_id_t thread) {
  int ran = 0;
  while (RunNextTask(thread)) ++ran;
  return ran;
}

// Takes the first match from the front, which keeps posting order per thread and leaves other
// threads' tasks queued. With UI, IO, UI posted, a call for TID_IO runs the second and keeps the
// other two.
bool FakeRuntime::RunNextTask(cef_thread_id_t thread) {
  auto it = posted_tasks.begin();
  while (it != posted_tasks.end() && it->thread != thread) ++it;
  if (it == posted_tasks.end()) return false;
  // Taken out first: the task may post more.
  CefRefPtr<CefTask> task = it->task;
  posted_tasks.erase(it);
  if (thread == TID_IO) {
    RunOnIoThread([&task] { task->Execute(); });
  } else {
    task->Execute();
  }
  return true;
}

// From clock 0 with UI tasks due at 30 and 10, AdvanceTime(20) runs the second at clock 10, stops
// at 20 and returns 1; the first stays queued. IO tasks are passed over.
int FakeRuntime::AdvanceTime(int64_t ms) {
  const int64_t until = now_ms + ms;
  int ran = 0;
  while (true) {
    // Searched afresh each round, because a task that posts can invalidate iterators into the
    // vector.
    auto next = posted_tasks.end();
    for (auto it = posted_tasks.begin(); it != posted_tasks.end(); ++it) {
      if (it->thread != TID_UI || it->due_ms > until) continue;
      // The strict compare keeps the earlier posted of two tasks due at the same time.
      if (next == posted_tasks.end() || it->due_ms < next->due_ms) next = it;
    }
    if (next == posted_tasks.end()) break;
    // An overdue task runs without setting the clock back.
    now_ms = std::max(now_ms, next->due_ms);
    // Taken out first: the task may post more.
    CefRefPtr<CefTask> task = next->task;
    posted_tasks.erase(next);
    task->Execute();
    ++ran;
  }
  now_ms = until;
  return ran;
}

void FakeRuntime::RunOnIoThread(const std::function<void()>& work) {
  FakeIoThread::Get().Run(work);
}

}  // namespace cef_testing

using cef_testing::FakeRuntime;

void* cef_sandbox_info_create(void) {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("cef_sandbox_info_create");
  // The serial is the count of records made since the last reset: 0, then 1, and so on.
  void* record = new cef_testing::SandboxRecord{static_cast<int>(runtime.sandboxes_created.size())};
  runtime.sandboxes_created.push_back(record);
  runtime.live_sandboxes.insert(record);
  return record;
}

void cef_sandbox_info_destroy(void* sandbox_info) {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("cef_sandbox_info_destroy");
  runtime.sandboxes_destroyed.push_back(sandbox_info);
  // Only records made here are freed; anything else is just recorded for the test to see.
  if (runtime.live_sandboxes.erase(sandbox_info)) {
    delete static_cast<cef_testing::SandboxRecord*>(sandbox_info);
  }
}

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void* windows_sandbox_info) {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("CefExecuteProcess");
  runtime.execute_process_calls.push_back({args, application, windows_sandbox_info});
  return runtime.execute_process_result;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* windows_sandbox_info) {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("CefInitialize");
  runtime.initialize_calls.push_back({args, settings, application, windows_sandbox_info});
  return runtime.initialize_result;
}

int CefGetExitCode() {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("CefGetExitCode");
  return runtime.exit_code;
}

void CefShutdown() {
  FakeRuntime::Get().calls.Add("CefShutdown");
}

// A quit from before the loop is forgotten, while one made in the body ends the loop before any
// posted task runs. An empty UI queue also ends it, so a test without a quit does not hang.
void CefRunMessageLoop() {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("CefRunMessageLoop");
  runtime.quit_requested = false;
  // A copy: the body may reset the runtime.
  std::function<void()> body = runtime.message_loop_body;
  if (body) body();
  while (!runtime.quit_requested && runtime.RunNextTask(TID_UI)) {
  }
  runtime.quit_requested = false;
}

void CefQuitMessageLoop() {
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.calls.Add("CefQuitMessageLoop");
  runtime.quit_requested = true;
}

bool CefCurrentlyOn(cef_thread_id_t thread_id) {
  switch (thread_id) {
    case TID_UI:
      return std::this_thread::get_id() == FakeRuntime::Get().ui_thread;
    case TID_IO:
      return cef_testing::FakeIoThread::Get().IsCurrent();
    default:
      return false;
  }
}

bool CefPostTask(cef_thread_id_t thread_id, CefRefPtr<CefTask> task) {
  return CefPostDelayedTask(thread_id, task, 0);
}

// Refuses a null task or a thread other than UI and IO. A negative delay is recorded as passed but
// falls due at once: at clock 100, a delay of -5 gives due time 100, and 250 gives 350.
bool CefPostDelayedTask(cef_thread_id_t thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (!cef_testing::RuntimeHasThread(thread_id) || !task) return false;
  FakeRuntime& runtime = FakeRuntime::Get();
  runtime.posted_tasks.push_back(
      {thread_id, task, delay_ms, runtime.now_ms + std::max<int64_t>(0, delay_ms)});
  return true;
}

CefRefPtr<CefBrowserView> CefBrowserView::CreateBrowserView(
    CefRefPtr<CefClient> client, const CefString& url, const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info, CefRefPtr<CefRequestContext> request_context,
    CefRefPtr<CefBrowserViewDelegate> delegate) {
  CefRefPtr<cef_testing::FakeBrowserView> view = new cef_testing::FakeBrowserView(delegate);
  FakeRuntime::Get().browser_views.push_back(
      {client, url.ToString(), settings, extra_info, request_context, delegate, view});
  return view.get();
}

// Looks through the views made since the last reset, in creation order, and skips those with no
// browser set. IsSame rather than a pointer compare lets another object for the same browser
// match.
CefRefPtr<CefBrowserView> CefBrowserView::GetForBrowser(CefRefPtr<CefBrowser> browser) {
  if (!browser) return nullptr;
  for (const cef_testing::BrowserViewCreation& created : FakeRuntime::Get().browser_views) {
    CefRefPtr<CefBrowser> hosted = created.view->GetBrowser();
    if (hosted && hosted->IsSame(browser)) return created.view.get();
  }
  return nullptr;
}

CefRefPtr<CefWindow> CefWindow::CreateTopLevelWindow(CefRefPtr<CefWindowDelegate> delegate) {
  CefRefPtr<cef_testing::FakeWindow> window = new cef_testing::FakeWindow(delegate);
  // Recorded before the callback, so code run from OnWindowCreated already finds the window in the
  // records.
  FakeRuntime::Get().windows.push_back({delegate, window});
  // As the runtime: the delegate fills the window before this returns.
  if (delegate) delegate->OnWindowCreated(window.get());
  return window.get();
}
