#ifndef QUINTAR_HANDLER_PAGE_RECOVERY_H_
#define QUINTAR_HANDLER_PAGE_RECOVERY_H_

#include <cstdint>
#include <string>

#include "handler/backoff.h"
#include "handler/ui_timer.h"
#include "include/cef_browser.h"
#include "include/cef_unresponsive_process_callback.h"

// Brings the start page back into the one window when the page's renderer ends or stops
// responding. Faults in a row wait longer each time (at once, then 2 s, doubling up to a
// minute), so a page that crashes as soon as it loads does not keep the engine busy; a quiet
// while after the last fault makes the next one immediate again. Each fault is one line on
// stderr with its cause. UI thread.
class PageRecovery {
 public:
  // How long a page may not respond before its renderer is ended; fixed at build time.
  static constexpr int64_t kHangLimitMs = QUINTAR_HANG_LIMIT_SECONDS * 1000;
  // The framework tells of an unresponsive renderer after this long.
  static constexpr int64_t kUnresponsiveNoticeMs = 15000;
  // No fault for this long after a reload: the next fault is taken as the first.
  static constexpr int64_t kQuietMs = 120000;

  // Brings back the start address fixed at build time.
  PageRecovery();

  void OnRendererEnded(CefRefPtr<CefBrowser> browser, const std::string& why);
  // Ends the renderer once it has not responded for kHangLimitMs, unless it responds first.
  void OnUnresponsive(CefRefPtr<CefUnresponsiveProcessCallback> callback);
  void OnResponsive();
  // No reload is left pending for a closed browser.
  void OnBrowserClosed();

 private:
  const std::string start_url_;
  Backoff backoff_{0, 2000, 60000};
  UiTimer reload_;
  UiTimer quiet_;
  UiTimer hang_;
  bool ending_hung_renderer_ = false;
};

#endif  // QUINTAR_HANDLER_PAGE_RECOVERY_H_
