#ifndef CEF_INCLUDE_CEF_BROWSER_PROCESS_HANDLER_H_
#define CEF_INCLUDE_CEF_BROWSER_PROCESS_HANDLER_H_

#include <cstdint>

#include "include/cef_base.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "include/cef_other_handlers.h"
#include "include/cef_request_context.h"

typedef enum {
  CEF_PREFERENCES_TYPE_GLOBAL,
  CEF_PREFERENCES_TYPE_REQUEST_CONTEXT,
} cef_preferences_type_t;

// Browser-process events. Callbacks run on the UI thread unless noted.
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  // Register custom preferences before the context is initialized.
  virtual void OnRegisterCustomPreferences(cef_preferences_type_t type,
                                           CefPreferenceRegistrar* registrar) {}
  // The browser context is ready: create the first browser here.
  virtual void OnContextInitialized() {}
  // Before a child process starts; |command_line| may be changed.
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) {}
  // The application was started again while running. Return true when handled here.
  virtual bool OnAlreadyRunningAppRelaunch(CefRefPtr<CefCommandLine> command_line,
                                           const CefString& current_directory) {
    return false;
  }
  // With an external message pump only: schedule pump work in |delay_ms|. Any thread.
  virtual void OnScheduleMessagePumpWork(int64_t delay_ms) {}
  // The client for browsers that the runtime creates on its own (no client was given).
  virtual CefRefPtr<CefClient> GetDefaultClient() { return nullptr; }
  // The handler for the global request context, or null.
  virtual CefRefPtr<CefRequestContextHandler> GetDefaultRequestContextHandler() { return nullptr; }
};

#endif  // CEF_INCLUDE_CEF_BROWSER_PROCESS_HANDLER_H_
