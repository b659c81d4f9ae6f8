#include "cef/x11/focus_state.h"

#include <X11/Xlib.h>

namespace cefrt::x11 {
namespace {

// Grab and Ungrab modes only say a grab started or ended; the focus window stays the same.
bool IsRealFocusChange(int mode) {
  return mode == NotifyNormal || mode == NotifyWhileGrabbed;
}

// Inferior: focus moved between this window and a child, it stays inside. Pointer details are
// about the window under the pointer, not the focus window.
bool CrossesWindowBoundary(int detail) {
  return detail == NotifyAncestor || detail == NotifyVirtual || detail == NotifyNonlinear ||
         detail == NotifyNonlinearVirtual;
}

}  // namespace

bool FocusState::OnFocusEvent(int type, int mode, int detail) {
  if (!IsRealFocusChange(mode) || !CrossesWindowBoundary(detail)) return false;
  const bool was_focused = focused_;
  focused_ = type == FocusIn;
  return focused_ && !was_focused;
}

}  // namespace cefrt::x11
