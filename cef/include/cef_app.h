#ifndef CEF_INCLUDE_CEF_APP_H_
#define CEF_INCLUDE_CEF_APP_H_

#include "include/cef_base.h"
#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_other_handlers.h"
#include "include/internal/cef_types_wrappers.h"

// The application's process-level callbacks.
class CefApp : public virtual CefBaseRefCounted {
 public:
  // Before the process's command line is used; |command_line| may be changed. An empty
  // |process_type| means the browser process. Called on the main thread.
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type,
                                             CefRefPtr<CefCommandLine> command_line) {}
  // Register custom schemes. Called on the main thread of each process.
  virtual void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) {}
  // The handler for resource bundle requests, or null. Any thread.
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  // The handler for browser-process events, or null. Any thread.
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  // The handler for render-process events, or null. Any thread.
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// Runs a sub-process to its end and returns its exit code (0 or more), or returns -1 at once
// in the browser process. Call first, on the main thread.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void* windows_sandbox_info);

// Starts the engine's context in the browser process. Returns false when that fails, with
// the reason on stderr and CefGetExitCode non-zero. Call on the main thread.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* windows_sandbox_info);

// The exit code that a failed CefInitialize or an abnormal end of the engine left.
int CefGetExitCode();

// Ends the context: closes the engine, waits for it and removes everything the runtime wrote.
// Call on the main thread after CefRunMessageLoop has returned, and after all browsers have
// closed. When the engine ended on its own (it was not closed through its browsers), this
// reports it on stderr and ends the process with a non-zero exit code.
void CefShutdown();

// Runs the UI thread's task loop on the main thread until CefQuitMessageLoop.
void CefRunMessageLoop();

// Makes CefRunMessageLoop return. Call on the UI thread.
void CefQuitMessageLoop();

#endif  // CEF_INCLUDE_CEF_APP_H_
