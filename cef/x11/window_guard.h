// Keeps every later top-level window of a protected window's X client off the screen. The
// engine opens a window of its own for a popup (and for anything else no browser asked for)
// before the runtime can close it: such a window is moved, as soon as it is created and before
// it can be mapped, under a window of ours that is never shown. Whoever is told of it closes it.
#ifndef CEF_X11_WINDOW_GUARD_H_
#define CEF_X11_WINDOW_GUARD_H_

#include <functional>
#include <memory>

#include "cef/x11/x11_types.h"

namespace cefrt::x11 {

class X11Services;

// Whether a window just created is one the guard keeps off the screen: a top-level, managed
// (not override-redirect) window of the protected window's client, other than that window.
// Clients are told apart by the resource base of their window ids.
bool IsUnexpectedTopLevel(WindowId window, bool override_redirect, WindowId parent,
                          WindowId root, WindowId protected_window, unsigned long resource_mask);

class WindowGuard {
 public:
  // |on_hidden| runs on the X thread, once per window kept off the screen, when its owner
  // maps it (the engine makes and drops windows it never shows, too).
  WindowGuard(X11Services& x11, std::function<void(WindowId)> on_hidden);
  ~WindowGuard();
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  // Any thread. The first call wins: later windows of |window|'s client are kept away.
  void Protect(WindowId window);

 private:
  struct State;

  X11Services& x11_;
  std::shared_ptr<State> state_;  // X thread only
  int filter_id_ = 0;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_WINDOW_GUARD_H_
