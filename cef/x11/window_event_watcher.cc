/*
 * Turns X events and failed requests into per-window destruction and focus callbacks. Watch
 * creates an entry and reports focus the window already has; OnEvent then routes later events by
 * window id. Both signs of destruction end in one function that removes the entry, so it is
 * reported at most once per Watch.
 */
#include "cef/x11/window_event_watcher.h"

#include <utility>

#include "cef/x11/window_properties.h"

namespace cefrt::x11 {

WindowEventWatcher::WindowEventWatcher(Display* display) : display_(display) {}

void WindowEventWatcher::Watch(Window window, WindowCallbacks callbacks) {
  // The serial is read before XSelectInput is issued, so it is that request's own number. If it is
  // 500, a BadWindow for the request carries 500 and counts, while a signal with serial 499 is
  // dropped.
  Entry& entry = entries_[window] =
      Entry{std::move(callbacks), FocusState(), NextRequest(display_)};
  // A window that is already gone answers with BadWindow, which ends up in OnWindowGone.
  XSelectInput(display_, window, kClientWindowEventMask);
  // A window focused before it was watched has gained focus all the same.
  if (HasFocus(window)) {
    entry.focus.set_focused(true);
    if (entry.callbacks.on_focus_in) entry.callbacks.on_focus_in();
  }
}

bool WindowEventWatcher::HasFocus(Window window) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // Up from the focus window; a handful of levels at most.
  while (focus != None && focus != PointerRoot) {
    if (focus == window) return true;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    // A child of the root is the top of its branch, and it has already been compared.
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

void WindowEventWatcher::Unwatch(Window window) {
  entries_.erase(window);
}

void WindowEventWatcher::OnEvent(const XEvent& event) {
  switch (event.type) {
    case DestroyNotify:
      OnDestroyed(event.xdestroywindow.window, event.xany.serial);
      break;
    case FocusIn:
    case FocusOut:
      OnFocusChange(event.xfocus);
      break;
  }
}

void WindowEventWatcher::OnWindowGone(Window window, unsigned long serial) {
  OnDestroyed(window, serial);
}

void WindowEventWatcher::OnDestroyed(Window window, unsigned long serial) {
  auto it = entries_.find(window);
  if (it == entries_.end() || serial < it->second.since_serial) return;
  // Moved out and erased first, so a callback that watches the same id again does not lose its new
  // entry.
  auto on_destroyed = std::move(it->second.callbacks.on_destroyed);
  entries_.erase(it);
  if (on_destroyed) on_destroyed();
}

void WindowEventWatcher::OnFocusChange(const XFocusChangeEvent& event) {
  auto it = entries_.find(event.window);
  if (it == entries_.end()) return;
  const bool was_focused = it->second.focus.focused();
  // A loss is found by comparing the state before and after the event, so an unfocused window
  // never reports one.
  if (it->second.focus.OnFocusEvent(event.type, event.mode, event.detail)) {
    if (it->second.callbacks.on_focus_in) it->second.callbacks.on_focus_in();
  } else if (was_focused && !it->second.focus.focused() && it->second.callbacks.on_focus_out) {
    it->second.callbacks.on_focus_out();
  }
}

}  // namespace cefrt::x11
