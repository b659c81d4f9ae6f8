// The runtime's X11 layer: one X connection served by one dedicated X thread.
//
// Every public method may be called from any thread and never waits for the X thread: it
// posts a request, and requests run in the order they were posted. Callbacks run on the X
// thread; forward them to your own threads. A callback already on its way may still run just
// after the Unwatch() that removes it returns.
#ifndef CEF_X11_X11_SERVICES_H_
#define CEF_X11_X11_SERVICES_H_

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "cef/x11/x11_types.h"

namespace cefrt::x11 {

class XErrorTrap;
class XEventLoop;
class XThreadState;

class X11Services {
 public:
  // Opens $DISPLAY on the calling thread and starts the X thread. On failure returns null and
  // sets *error to one line saying what to do.
  static std::unique_ptr<X11Services> Open(std::string* error);
  // Runs the requests posted so far, stops the X thread and closes the display.
  // Must not be called on the X thread.
  ~X11Services();
  X11Services(const X11Services&) = delete;
  X11Services& operator=(const X11Services&) = delete;

  // Reports each top-level client window whose _NET_WM_PID is `pid`, the ones there now and
  // the ones that appear later, once per window. An id that is destroyed and reused by a new
  // window is reported again.
  void WatchClientWindowsOf(pid_t pid, std::function<void(WindowId)> on_new_window);
  // Replaces earlier callbacks for the window.
  void Watch(WindowId window, WindowCallbacks callbacks);
  void Unwatch(WindowId window);

  // Window duties. A window that is gone is ignored (and reported to its on_destroyed).
  void Maximize(WindowId window);  // fills the work area; the whole screen without a manager
  void Minimize(WindowId window);  // needs a window manager
  void Show(WindowId window);      // maps and raises
  void Hide(WindowId window);      // withdraws
  void Resize(WindowId window, int width, int height);
  void Activate(WindowId window);  // raises and focuses
  // Sets _NET_WM_NAME and WM_NAME, and keeps them: the window's own later writes are undone.
  void SetTitle(WindowId window, std::string utf8);
  void RequestClose(WindowId window);  // WM_DELETE_WINDOW, only if the window supports it

  // The key pre-filter (see key_filter.h): every key event of |window| is held for the
  // handlers' decision; so are mouse buttons 8 and 9, which are dropped.
  void FilterKeysOf(WindowId window);
  void SetKeyFilterHandlers(KeyFilterHandlers handlers);
  // How long a held key waits for its answer before it is swallowed.
  void SetKeyDeadline(std::chrono::milliseconds deadline);

  // Runs `task` on the X thread with the connection. It must not block.
  void Post(std::function<void(Display*)> task);
  bool InXThread() const;
  // `filter` sees every event on the X thread before this layer does. Returns an id for
  // RemoveEventFilter.
  int AddEventFilter(XEventFilter filter);
  void RemoveEventFilter(int id);
  // Called once on the X thread if the X server goes away; the layer then does nothing more.
  void SetConnectionLostHandler(std::function<void()> handler);

 private:
  struct DisplayCloser {
    void operator()(Display* display) const;
  };

  explicit X11Services(Display* display);
  bool Start(std::string* error);
  void PostToState(std::function<void(XThreadState&)> task);

  // Destroyed in reverse: the X thread stops first, the trap goes last because closing the
  // display can still report errors.
  std::unique_ptr<XErrorTrap> trap_;
  std::unique_ptr<Display, DisplayCloser> display_;
  std::unique_ptr<XThreadState> state_;
  std::unique_ptr<XEventLoop> loop_;
  std::atomic<int> next_filter_id_{1};
};

}  // namespace cefrt::x11

#endif  // CEF_X11_X11_SERVICES_H_
