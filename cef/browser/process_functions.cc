// The process-level entry points of the API.
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "cef/browser/browser_context.h"
#include "cef/browser/context_slot.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/command_line_impl.h"
#include "cef/common/complain.h"
#include "include/cef_app.h"
#include "include/cef_sandbox_win.h"
#include "include/cef_task.h"

namespace {

using cefrt::ContextSlot;

// The exit code CefGetExitCode reports; main thread.
int& ExitCode() {
  // Starts at 0 and has no lock, which is why it stays on one thread. Callers assign through the
  // returned reference.
  static int exit_code = 0;
  return exit_code;
}

// Gives cef_sandbox_info_create a real object to return, so the pointer is not null and
// cef_sandbox_info_destroy has something to delete.
struct SandboxRecord {
  int unused = 0;
};

// Null without a context and for thread ids other than TID_UI and TID_IO; callers turn that into
// false. The loop is reached through the context, so the caller keeps its shared_ptr while it uses
// the pointer.
cefrt::TaskLoop* LoopFor(cefrt::BrowserContext* context, cef_thread_id_t thread_id) {
  if (!context) return nullptr;
  switch (thread_id) {
    case TID_UI:
      return &context->ui();
    case TID_IO:
      return &context->io();
    default:
      return nullptr;
  }
}

}  // namespace

void* cef_sandbox_info_create(void) {
  return new SandboxRecord;
}

void cef_sandbox_info_destroy(void* sandbox_info) {
  delete static_cast<SandboxRecord*>(sandbox_info);
}

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void* windows_sandbox_info) {
  cefrt::SetGlobalCommandLine(args.argc, args.argv);
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  if (!command_line->HasSwitch("type")) return -1;
  // The engine runs its own helper processes; nothing should start this one as a helper.
  cefrt::Complain("this runtime has no sub-process roles; started with --type=" +
                  command_line->GetSwitchValue("type").ToString());
  return 1;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* windows_sandbox_info) {
  if (ContextSlot::Get()) {
    cefrt::Complain("CefInitialize called twice");
    ExitCode() = 1;
    return false;
  }
  if (!CefCommandLine::GetGlobalCommandLine()) cefrt::SetGlobalCommandLine(args.argc, args.argv);
  // The application may change the switches before the engine sees them.
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine()->Copy();
  if (application) application->OnBeforeCommandLineProcessing(CefString(), command_line);
  std::string error;
  int exit_code = 1;
  std::shared_ptr<cefrt::BrowserContext> context =
      cefrt::BrowserContext::Create(settings, application, command_line, &error, &exit_code);
  if (!context) {
    cefrt::Complain(error);
    ExitCode() = exit_code;
    return false;
  }
  ContextSlot::Put(std::move(context));
  return true;
}

int CefGetExitCode() {
  return ExitCode();
}

void CefRunMessageLoop() {
  // The local shared_ptr keeps the context alive for the whole loop, even if the slot is emptied
  // meanwhile. Without a context the call returns at once.
  if (std::shared_ptr<cefrt::BrowserContext> context = ContextSlot::Get()) {
    context->RunMessageLoop();
  }
}

void CefQuitMessageLoop() {
  if (std::shared_ptr<cefrt::BrowserContext> context = ContextSlot::Get()) {
    CEFRT_REQUIRE_UI(context->ui());
    context->QuitMessageLoop();
  }
}

void CefShutdown() {
  std::shared_ptr<cefrt::BrowserContext> context = ContextSlot::Get();
  if (!context) return;
  CEFRT_REQUIRE_UI(context->ui());
  // Still reachable while it shuts down: the client's objects released now may post tasks.
  const int exit_code = context->Shutdown();
  // The slot is emptied and the local reference dropped before exit(), which runs no destructors
  // of local variables: a reference still held here would never be released.
  ContextSlot::Take();
  context.reset();
  if (exit_code != 0) {
    // The engine ended on its own: that is no normal close, whatever the client returns.
    ExitCode() = exit_code;
    fflush(stdout);
    exit(exit_code);
  }
}

// Without a context, as before CefInitialize or after CefShutdown, the answer is false on any
// thread.
bool CefCurrentlyOn(cef_thread_id_t thread_id) {
  std::shared_ptr<cefrt::BrowserContext> context = ContextSlot::Get();
  cefrt::TaskLoop* loop = LoopFor(context.get(), thread_id);
  return loop && loop->RunsOnCurrentThread();
}

bool CefPostTask(cef_thread_id_t thread_id, CefRefPtr<CefTask> task) {
  return CefPostDelayedTask(thread_id, task, 0);
}

bool CefPostDelayedTask(cef_thread_id_t thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
  std::shared_ptr<cefrt::BrowserContext> context = ContextSlot::Get();
  cefrt::TaskLoop* loop = LoopFor(context.get(), thread_id);
  // False means the task will not run: there is no context, the thread is neither UI nor IO, or
  // the task is null.
  if (!loop || !task) return false;
  // The lambda holds its own reference, so the task outlives the caller's until it has run.
  return loop->PostDelayed([task] { task->Execute(); }, delay_ms);
}
