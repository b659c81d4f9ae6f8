/*
 * Pairs callbacks with PropertyNotify events strictly first in, first out: Request appends a
 * callback and touches the property, and OnEvent hands the event's timestamp to the oldest
 * callback still waiting.
 */
#include "cef/x11/server_time_source.h"

#include <X11/Xatom.h>

#include <utility>

namespace cefrt::x11 {

ServerTimeSource::ServerTimeSource(Display* display, Window root, Atom probe_property)
    : display_(display), probe_property_(probe_property) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // never managed, never mapped
  attributes.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display_, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                          CWOverrideRedirect | CWEventMask, &attributes);
}

void ServerTimeSource::Request(std::function<void(Time)> then) {
  waiting_.push_back(std::move(then));
  // A zero-length append changes nothing but still produces one PropertyNotify per request.
  XChangeProperty(display_, window_, probe_property_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
}

bool ServerTimeSource::OnEvent(const XEvent& event) {
  if (event.type != PropertyNotify || event.xproperty.window != window_) return false;
  if (waiting_.empty()) return true;
  // Taken off the queue before it runs, so a callback that calls Request again simply joins the
  // back and cannot disturb the entry being served.
  auto then = std::move(waiting_.front());
  waiting_.pop_front();
  then(event.xproperty.time);
  return true;
}

}  // namespace cefrt::x11
