#include "cef/x11/window_guard.h"

#include <X11/Xlib.h>

#include <set>

#include "cef/x11/x11_services.h"

namespace cefrt::x11 {

bool IsUnexpectedTopLevel(WindowId window, bool override_redirect, WindowId parent,
                          WindowId root, WindowId protected_window, unsigned long resource_mask) {
  if (protected_window == 0 || window == protected_window) return false;
  // Menus, the page's own pop-ups (a <select>'s list), tooltips and drag images go unmanaged.
  if (override_redirect || parent != root) return false;
  return (window & ~resource_mask) == (protected_window & ~resource_mask);
}

namespace {

// The server's resource-id mask, the same for every client. Xlib keeps it in the display
// record's fourth private field (resource_mask in Xlibint.h); no public call gives it.
unsigned long ResourceMask(Display* display) {
  return reinterpret_cast<_XPrivDisplay>(display)->private4;
}

}  // namespace

struct WindowGuard::State {
  std::function<void(WindowId)> on_hidden;
  Window root = 0;
  Window holder = 0;  // never mapped: what is under it is never shown
  Window protected_window = 0;
  std::set<Window> hidden;

  void Start(Display* display) {
    root = DefaultRootWindow(display);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    // InputOutput: an InputOnly window can hold no other kind.
    holder = XCreateWindow(display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect, &attributes);
    XSelectInput(display, holder, SubstructureNotifyMask);
  }

  void OnEvent(XEvent& event) {
    Display* display = event.xany.display;
    if (event.type == CreateNotify) {
      const XCreateWindowEvent& created = event.xcreatewindow;
      const unsigned long mask = ResourceMask(display);
      if (!IsUnexpectedTopLevel(created.window, created.override_redirect, created.parent, root,
                                protected_window, mask)) {
        return;
      }
      // Before its owner maps it: a map under the holder reaches neither the screen nor the
      // window manager.
      XReparentWindow(display, created.window, holder, 0, 0);
      hidden.insert(created.window);
      XFlush(display);
    } else if (event.type == MapNotify && event.xmap.event == holder) {
      // Its owner showed it: it would be on the screen now.
      if (hidden.count(event.xmap.window) == 0) return;
      if (on_hidden) on_hidden(event.xmap.window);
    } else if (event.type == DestroyNotify && event.xdestroywindow.event == holder) {
      hidden.erase(event.xdestroywindow.window);
    }
  }

};

WindowGuard::WindowGuard(X11Services& x11, std::function<void(WindowId)> on_hidden)
    : x11_(x11), state_(std::make_shared<State>()) {
  state_->on_hidden = std::move(on_hidden);
  std::shared_ptr<State> state = state_;
  x11_.Post([state](Display* display) { state->Start(display); });
  filter_id_ = x11_.AddEventFilter([state](XEvent& event) {
    state->OnEvent(event);
    return false;  // the layer still sees every event
  });
}

WindowGuard::~WindowGuard() {
  x11_.RemoveEventFilter(filter_id_);
}

void WindowGuard::Protect(WindowId window) {
  std::shared_ptr<State> state = state_;
  x11_.Post([state, window](Display*) {
    if (state->protected_window == 0) state->protected_window = window;
  });
}

}  // namespace cefrt::x11
