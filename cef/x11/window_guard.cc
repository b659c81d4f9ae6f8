#include "cef/x11/window_guard.h"

#include <X11/Xlib.h>

#include <set>

#include "cef/common/complain.h"
#include "cef/x11/client_process.h"
#include "cef/x11/x11_services.h"

namespace cefrt::x11 {

bool IsUnexpectedTopLevel(const CreatedWindow& created, WindowId root, WindowId protected_window) {
  if (protected_window == 0 || created.window == protected_window) return false;
  if (created.parent != root) return false;
  // The engine's own menus and the page's pop-ups go unmanaged on its first connection.
  if (created.same_connection) return !created.override_redirect;
  return created.engine_process;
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
  pid_t engine_pid = 0;      // 0: the server gives no PIDs, only the first connection is known
  bool redirecting = false;  // the map requests of top-level windows come to us
  std::set<Window> hidden;

  void Start(Display* display) {
    root = DefaultRootWindow(display);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    // InputOutput: an InputOnly window can hold no other kind.
    holder = XCreateWindow(display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect, &attributes);
    XSelectInput(display, holder, SubstructureNotifyMask);
    TakeMapRequests(display);
  }

  // With no window manager (a kiosk session) the guard takes the map requests of the screen's
  // top-level windows: a later window of the engine is then under the holder before its map
  // is carried out, and every other window is mapped and configured as it asks. With a
  // manager, the manager has them (the request fails), and a window of the engine is moved
  // away as soon as it is made.
  void TakeMapRequests(Display* display) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) return;
    XSelectInput(display, root, attributes.your_event_mask | SubstructureRedirectMask);
    XSync(display, False);
    redirecting = XGetWindowAttributes(display, root, &attributes) &&
                  (attributes.your_event_mask & SubstructureRedirectMask);
  }

  // X thread, with map requests taken: what a window manager that shows everything would do.
  void OnRequest(Display* display, XEvent& event) {
    if (event.type == MapRequest) {
      // A window of the engine already under the holder is mapped there.
      XMapWindow(display, event.xmaprequest.window);
    } else if (event.type == ConfigureRequest) {
      const XConfigureRequestEvent& request = event.xconfigurerequest;
      XWindowChanges changes;
      changes.x = request.x;
      changes.y = request.y;
      changes.width = request.width;
      changes.height = request.height;
      changes.border_width = request.border_width;
      changes.sibling = request.above;
      changes.stack_mode = request.detail;
      XConfigureWindow(display, request.window, request.value_mask, &changes);
    } else if (event.type == CirculateRequest) {
      if (event.xcirculaterequest.place == PlaceOnTop) {
        XRaiseWindow(display, event.xcirculaterequest.window);
      } else {
        XLowerWindow(display, event.xcirculaterequest.window);
      }
    } else {
      return;
    }
    XFlush(display);
  }

  void Protect(Display* display, Window window) {
    if (protected_window != 0) return;
    protected_window = window;
    engine_pid = ClientPidOf(display, window);
    if (engine_pid == 0) {
      Complain(
          "the X server does not say which process made a window (X-Resource extension): "
          "only windows of the engine's first X connection are kept off the screen");
    }
  }

  CreatedWindow Describe(Display* display, const XCreateWindowEvent& event) const {
    CreatedWindow created;
    created.window = event.window;
    created.override_redirect = event.override_redirect;
    created.parent = event.parent;
    const unsigned long mask = ResourceMask(display);
    created.same_connection = (event.window & ~mask) == (protected_window & ~mask);
    // The round trip only for what could be another connection of the engine.
    if (!created.same_connection && event.parent == root && engine_pid != 0) {
      created.engine_process = IsOfEngine(ClientPidOf(display, event.window), engine_pid);
    }
    return created;
  }

  void OnEvent(XEvent& event) {
    Display* display = event.xany.display;
    if (redirecting) OnRequest(display, event);
    if (event.type == CreateNotify) {
      if (protected_window == 0 || event.xcreatewindow.parent != root) return;
      if (!IsUnexpectedTopLevel(Describe(display, event.xcreatewindow), root, protected_window)) {
        return;
      }
      const Window window = event.xcreatewindow.window;
      hidden.insert(window);
      // Told of a window manager taking it after all (its map request came first).
      XSelectInput(display, window, StructureNotifyMask);
      Hold(display, window);
    } else if (event.type == ReparentNotify && event.xreparent.event == event.xreparent.window &&
               hidden.count(event.xreparent.window) && event.xreparent.parent != holder) {
      Hold(display, event.xreparent.window);
    } else if (event.type == MapNotify && event.xmap.event == holder) {
      // Its owner showed it: it would be on the screen now.
      if (hidden.count(event.xmap.window) == 0) return;
      if (on_hidden) on_hidden(event.xmap.window);
    } else if (event.type == DestroyNotify && event.xdestroywindow.event == holder) {
      hidden.erase(event.xdestroywindow.window);
    }
  }

  // Under the holder, a map reaches neither the screen nor the window manager.
  void Hold(Display* display, Window window) {
    XReparentWindow(display, window, holder, 0, 0);
    XFlush(display);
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
  x11_.Post([state, window](Display* display) { state->Protect(display, window); });
}

}  // namespace cefrt::x11
