// Per-window destruction and focus callbacks. X thread only.
#ifndef CEF_X11_WINDOW_EVENT_WATCHER_H_
#define CEF_X11_WINDOW_EVENT_WATCHER_H_

#include <X11/Xlib.h>

#include <map>

#include "cef/x11/focus_state.h"
#include "cef/x11/x11_types.h"

namespace cefrt::x11 {

class WindowEventWatcher {
 public:
  explicit WindowEventWatcher(Display* display);
  WindowEventWatcher(const WindowEventWatcher&) = delete;
  WindowEventWatcher& operator=(const WindowEventWatcher&) = delete;

  // Replaces earlier callbacks for the window.
  void Watch(Window window, WindowCallbacks callbacks);
  void Unwatch(Window window);
  void OnEvent(const XEvent& event);
  // A request issued at `serial` found `window` gone.
  void OnWindowGone(Window window, unsigned long serial);

 private:
  struct Entry {
    WindowCallbacks callbacks;
    FocusState focus;
    unsigned long since_serial;  // older signals are about a previous window with this id
  };

  void OnDestroyed(Window window, unsigned long serial);
  void OnFocusChange(const XFocusChangeEvent& event);
  // Whether the input focus is |window| or inside it.
  bool HasFocus(Window window);

  Display* const display_;
  std::map<Window, Entry> entries_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_WINDOW_EVENT_WATCHER_H_
