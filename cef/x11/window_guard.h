// Keeps every later top-level window of the engine off the screen, whichever of its X
// connections made it: the engine opens a window of its own for a popup (and for anything
// else no browser asked for), and its GTK dialogs (print, save) come from a second connection
// with another resource base. Such a window is moved, as soon as it is created and before it
// can be mapped, under a window of ours that is never shown. Whoever is told of it closes it.
// With no window manager on the display the guard takes the screen's map requests itself, so
// that no map of such a window is ever carried out on the screen, and maps every other window.
#ifndef CEF_X11_WINDOW_GUARD_H_
#define CEF_X11_WINDOW_GUARD_H_

#include <sys/types.h>

#include <functional>
#include <memory>

#include "cef/x11/x11_types.h"

namespace cefrt::x11 {

class X11Services;

// A window just created on the screen, as the guard sees it.
struct CreatedWindow {
  WindowId window = 0;
  bool override_redirect = false;
  WindowId parent = 0;
  bool same_connection = false;  // made on the protected window's connection
  bool engine_process = false;   // made by a process of the engine's tree, on any connection
};

// Whether the guard keeps |created| off the screen: any top-level window of the engine other
// than the protected one, except the unmanaged ones (menus, a <select>'s list, tooltips, drag
// images) of the protected window's own connection. Other processes' windows are left alone.
bool IsUnexpectedTopLevel(const CreatedWindow& created, WindowId root, WindowId protected_window);

class WindowGuard {
 public:
  // |on_hidden| runs on the X thread, once per window kept off the screen, when its owner
  // maps it (the engine makes and drops windows it never shows, too).
  WindowGuard(X11Services& x11, std::function<void(WindowId)> on_hidden);
  ~WindowGuard();
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  // Any thread. The first call wins: later windows of the process that made |window|, of its
  // descendants and of its process group and session (helpers reparented to PID 1), are kept
  // away, on whichever connection they are made.
  void Protect(WindowId window);

 private:
  struct State;

  X11Services& x11_;
  std::shared_ptr<State> state_;  // X thread only
  int filter_id_ = 0;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_WINDOW_GUARD_H_
