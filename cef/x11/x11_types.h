// Plain types shared by the X11 layer's public and internal headers; no Xlib here.
#ifndef CEF_X11_X11_TYPES_H_
#define CEF_X11_X11_TYPES_H_

#include <functional>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace cefrt::x11 {

// An X window id (Xlib's Window, an XID).
using WindowId = unsigned long;

// Invoked on the X thread.
struct WindowCallbacks {
  // The window was destroyed, or a request on it found it already gone. Fires at most once.
  std::function<void()> on_destroyed;
  // The window (or a window inside it) really gained keyboard focus; grab noise is not reported.
  std::function<void()> on_focus_in;
};

// Sees every X event on the X thread before the layer does; returns true to consume it.
using XEventFilter = std::function<bool(XEvent&)>;

}  // namespace cefrt::x11

#endif  // CEF_X11_X11_TYPES_H_
