// What the runtime's probe clients share: their one voice on stdout, their settings from the
// environment, a plain window for their browser view, and the framework's main.
#ifndef TESTS_PROBES_PROBE_SUPPORT_H_
#define TESTS_PROBES_PROBE_SUPPORT_H_

#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <string>

#include "include/cef_app.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

namespace probe {

// One line on stdout, whole even when callbacks of several threads speak at once.
inline void Say(const std::string& line) {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  printf("%s\n", line.c_str());
  fflush(stdout);
}

inline std::string Env(const char* name, const char* fallback = "") {
  const char* value = getenv(name);
  return value ? value : fallback;
}

// Shows the browser view; a close goes through the browser's own handshake.
class WindowDelegate : public CefWindowDelegate {
 public:
  explicit WindowDelegate(CefRefPtr<CefBrowserView> view) : view_(view) {}
  void OnWindowCreated(CefRefPtr<CefWindow> window) override {
    window->AddChildView(view_);
    window->Show();
  }
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser = view_ ? view_->GetBrowser() : nullptr;
    return !browser || browser->GetHost()->TryCloseBrowser();
  }
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override { view_ = nullptr; }

 private:
  CefRefPtr<CefBrowserView> view_;
  IMPLEMENT_REFCOUNTING(WindowDelegate);
};

// The framework's main with |app| in the browser process. Returns the exit code; true in
// |*ran| when the message loop ran and the runtime shut down.
inline int Run(int argc, char* argv[], CefRefPtr<CefApp> app, bool* ran = nullptr) {
  CefMainArgs args(argc, argv);
  const int code = CefExecuteProcess(args, nullptr, nullptr);
  if (code >= 0) return code;
  CefSettings settings;
  if (!CefInitialize(args, settings, app, nullptr)) return CefGetExitCode();
  CefRunMessageLoop();
  CefShutdown();
  if (ran) *ran = true;
  return 0;
}

}  // namespace probe

#endif  // TESTS_PROBES_PROBE_SUPPORT_H_
