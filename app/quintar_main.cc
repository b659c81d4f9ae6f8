#include "app/quintar_main.h"

#include "app/simple_app.h"
#include "include/cef_app.h"
#include "include/cef_sandbox_win.h"

namespace {

constexpr char kUserAgentProduct[] = "Quintar/1.0";

CefSettings MakeSettings() {
  CefSettings settings;  // zeroed, with |size| set
  settings.root_cache_path = CefString();
  settings.persist_session_cookies = 0;
  settings.user_agent_product = kUserAgentProduct;
  return settings;
}

// The browser process from the settings to shutdown; returns its exit code.
int RunBrowserProcess(const CefMainArgs& main_args, void* sandbox_info) {
  const CefSettings settings = MakeSettings();
  CefRefPtr<SimpleApp> app(new SimpleApp);
  if (!CefInitialize(main_args, settings, app.get(), sandbox_info)) {
    return CefGetExitCode();
  }
  CefRunMessageLoop();
  CefShutdown();
  return 0;
}

}  // namespace

int RunQuintar(const CefMainArgs& main_args) {
  void* sandbox_info = cef_sandbox_info_create();

  // Sub-processes get no application callbacks of ours.
  int exit_code = CefExecuteProcess(main_args, nullptr, sandbox_info);
  if (exit_code < 0) {
    exit_code = RunBrowserProcess(main_args, sandbox_info);
  }

  cef_sandbox_info_destroy(sandbox_info);
  return exit_code;
}
