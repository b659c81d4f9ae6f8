// Everything the X thread owns besides the connection: it routes each event and each trapped
// error to the parts that care. Built on the opening thread, then used only on the X thread.
#ifndef CEF_X11_X_THREAD_STATE_H_
#define CEF_X11_X_THREAD_STATE_H_

#include <X11/Xlib.h>

#include <functional>
#include <map>

#include "cef/x11/client_window_finder.h"
#include "cef/x11/key_filter.h"
#include "cef/x11/server_time_source.h"
#include "cef/x11/title_keeper.h"
#include "cef/x11/window_duties.h"
#include "cef/x11/window_event_watcher.h"
#include "cef/x11/x11_types.h"
#include "cef/x11/x_atoms.h"
#include "cef/x11/x_error_trap.h"
#include "cef/x11/x_event_loop.h"

namespace cefrt::x11 {

// The loop's delegate and the owner of the parts that posted requests work on. It holds no lock:
// requests, events and errors are all handled in turn on the X thread.
class XThreadState : public XEventLoop::Delegate {
 public:
  XThreadState(Display* display, XErrorTrap* trap);
  XThreadState(const XThreadState&) = delete;
  XThreadState& operator=(const XThreadState&) = delete;

  Display* display() const { return display_; }
  ClientWindowFinder& finder() { return finder_; }
  WindowEventWatcher& watcher() { return watcher_; }
  WindowDuties& duties() { return duties_; }
  TitleKeeper& titles() { return titles_; }
  ServerTimeSource& server_time() { return server_time_; }
  KeyFilter& keys() { return keys_; }

  void AddEventFilter(int id, XEventFilter filter);
  void RemoveEventFilter(int id);
  // Replaces an earlier handler. One posted after the loss never runs, because the loop has ended
  // by then.
  void SetConnectionLostHandler(std::function<void()> handler);

  void OnXEvent(XEvent& event) override;
  bool OnBatchDone() override;
  bool HasPendingWork() override;
  void OnHangUp() override;
  // One call does two jobs: it checks the held key's deadline and gives poll() its timeout, so the
  // loop wakes in time for the next check.
  int WaitTimeoutMs() override { return keys_.CheckDeadline(); }

 private:
  void RouteErrors();
  void ReportConnectionLost();

  Display* const display_;
  // Not owned; it must outlive this object.
  XErrorTrap* const trap_;
  const Window root_;
  // Members are built in declaration order: atoms_ must stay above the parts that receive it, and
  // duties_ above titles_.
  const XAtoms atoms_;
  ServerTimeSource server_time_;
  ClientWindowFinder finder_;
  WindowEventWatcher watcher_;
  WindowDuties duties_;
  TitleKeeper titles_;
  KeyFilter keys_;
  // Ordered by id, so filters run from the lowest id up, and the first to return true hides the
  // event from the rest.
  std::map<int, XEventFilter> filters_;
  std::function<void()> on_connection_lost_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_X_THREAD_STATE_H_
