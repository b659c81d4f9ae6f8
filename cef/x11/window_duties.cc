/*
 * Turns window requests into Xlib calls, choosing the route for some of them by whether a window
 * manager is running. Maximize and Activate ask a running manager through a client message to the
 * root, and otherwise act on the window themselves. SetTitle writes both title properties, and
 * RequestClose messages the client directly. The manager check reads the server anew on each call,
 * so a manager that starts or quits later is noticed.
 */
#include "cef/x11/window_duties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "cef/x11/window_properties.h"

namespace cefrt::x11 {
namespace {

// Adding leaves an already maximized window as it is, where a toggle would restore it.
constexpr long kNetWmStateAdd = 1;
// Managers obey a pager's activation without focus-stealing checks.
constexpr long kSourcePager = 2;
constexpr long kSourceApplication = 1;

}  // namespace

WindowDuties::WindowDuties(Display* display, Window root, const XAtoms& atoms)
    : display_(display), root_(root), atoms_(atoms), screen_(DefaultScreen(display)) {}

void WindowDuties::Maximize(Window window) {
  if (ManagerRunning()) {
    SendToRoot(window, atoms_.net_wm_state, kNetWmStateAdd, atoms_.net_wm_state_maximized_vert,
               atoms_.net_wm_state_maximized_horz, kSourceApplication);
    return;
  }
  XWindowAttributes root;
  // Nobody would answer the message here, so the window takes the root's size: on a 1920x1080 root
  // it goes to 0,0 at 1920x1080.
  if (XGetWindowAttributes(display_, root_, &root))
    XMoveResizeWindow(display_, window, 0, 0, root.width, root.height);
}

void WindowDuties::Minimize(Window window) {
  XIconifyWindow(display_, window, screen_);
}

void WindowDuties::Show(Window window) {
  XMapRaised(display_, window);
}

void WindowDuties::Hide(Window window) {
  // Besides unmapping, this sends the root a synthetic UnmapNotify, so a manager also lets go of a
  // window that was iconified and hence already unmapped.
  XWithdrawWindow(display_, window, screen_);
}

void WindowDuties::Resize(Window window, int width, int height) {
  // X refuses a zero size with BadValue, and a negative one would turn into a huge unsigned
  // number; 0 by -5 becomes 1 by 1.
  XResizeWindow(display_, window, std::max(width, 1), std::max(height, 1));
}

void WindowDuties::Activate(Window window, Time time) {
  if (ManagerRunning()) {
    SendToRoot(window, atoms_.net_active_window, kSourcePager, static_cast<long>(time), None, 0);
    return;
  }
  XRaiseWindow(display_, window);
  // BadMatch while the window is unmapped; trapped and ignored.
  XSetInputFocus(display_, window, RevertToParent, time);
}

void WindowDuties::SetTitle(Window window, const std::string& utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const int length = static_cast<int>(utf8.size());
  XChangeProperty(display_, window, atoms_.net_wm_name, atoms_.utf8_string, 8, PropModeReplace,
                  bytes, length);
  // WM_NAME wants STRING or COMPOUND_TEXT; when the locale cannot convert every character,
  // UTF8_STRING (which readers widely accept) beats a title with holes.
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty text{};
  // Only an exact Success will do: a positive result counts the characters that could not be
  // converted, and leads to the UTF8_STRING branch.
  if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &text) == Success) {
    XSetWMName(display_, window, &text);
  } else {
    XChangeProperty(display_, window, XA_WM_NAME, atoms_.utf8_string, 8, PropModeReplace, bytes,
                    length);
  }
  // Freed after both branches, because a partial conversion allocates the text as well.
  if (text.value) XFree(text.value);
}

void WindowDuties::RequestClose(Window window, Time time) {
  if (!SupportsDeleteWindow(window)) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atoms_.wm_protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atoms_.wm_delete_window);
  event.xclient.data.l[1] = static_cast<long>(time);
  // With an empty event mask the server delivers the message to the client that created the
  // window, whatever events that client selected.
  XSendEvent(display_, window, False, NoEventMask, &event);
}

bool WindowDuties::ManagerRunning() const {
  return WindowManagerRunning(display_, root_, atoms_);
}

void WindowDuties::SendToRoot(Window window, Atom message_type, long l0, long l1, long l2,
                              long l3) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message_type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  // A manager selects SubstructureRedirect on the root, so this mask is what makes the message
  // reach it.
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool WindowDuties::SupportsDeleteWindow(Window window) const {
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display_, window, &protocols, &count)) return false;
  const bool supported =
      std::find(protocols, protocols + count, atoms_.wm_delete_window) != protocols + count;
  XFree(protocols);
  return supported;
}

}  // namespace cefrt::x11
