// The whole popup story of one engine connection. The engine announces each new window a page
// asks for (Page.windowOpen, or a navigation to another tab) and then opens it as a page target
// of its own, whose window appears a moment later. The announcement goes to the client's
// OnBeforePopup, once; the target is closed, paused, before it runs; its window is kept off the
// screen by the window guard and goes with its page. This runtime shows one window per process.
#ifndef CEF_BROWSER_POPUPS_POPUP_FOLDER_H_
#define CEF_BROWSER_POPUPS_POPUP_FOLDER_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cef/browser/page/window_system.h"
#include "cef/browser/popups/popup_folding.h"
#include "cef/browser/targets/event_router.h"
#include "cef/browser/targets/target_admission.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/common/complain.h"
#include "cef/devtools/connection.h"
#include "cef/x11/x11_types.h"

namespace cefrt {

class BrowserImpl;

class PopupFolder : public TargetAdmission {
 public:
  PopupFolder(devtools::Connection& connection, TaskLoop& ui, WindowSystem& windows)
      : connection_(connection), ui_(ui), windows_(windows) {}
  PopupFolder(const PopupFolder&) = delete;
  PopupFolder& operator=(const PopupFolder&) = delete;

  // The announcements of new windows, routed to the browser whose page made them.
  std::vector<EventRoute> Routes();

  // Reader thread, for each attached target before it is anyone's: closes a page nobody
  // asked for (any top-level page but the engine's first) before it can run. True when closed.
  bool CloseIfUnasked(const devtools::TargetInfo& info, const std::string& session_id) override;

  // UI thread: the window guard kept a later window of the engine off the screen. A popup's
  // window, expected just after its page was closed, goes with its page; any other is
  // unexpected: said so, and asked to close as a window manager would.
  void OnWindowKeptAway(x11::WindowId window);

 private:
  // UI thread: offers one announcement to the client, once (the engine may announce one new
  // window twice: a navigation to another tab and the window's opening).
  void Offer(BrowserImpl& browser, const std::string& url, const PopupRequest& request);

  devtools::Connection& connection_;
  TaskLoop& ui_;
  WindowSystem& windows_;
  std::atomic<bool> first_page_seen_{false};
  // UI thread from here on. When the engine last opened a page nobody asked for.
  std::chrono::steady_clock::time_point last_unasked_page_;
  // The last announcement offered, by address and time. One browser per process is ever
  // created, so this is that browser's.
  std::string offered_url_;
  int64_t offered_at_ms_ = 0;
  ComplainOnce popups_unshown_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_POPUPS_POPUP_FOLDER_H_
