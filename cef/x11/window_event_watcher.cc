#include "cef/x11/window_event_watcher.h"

#include <utility>

#include "cef/x11/window_properties.h"

namespace cefrt::x11 {

WindowEventWatcher::WindowEventWatcher(Display* display) : display_(display) {}

void WindowEventWatcher::Watch(Window window, WindowCallbacks callbacks) {
  entries_[window] = Entry{std::move(callbacks), FocusState(), NextRequest(display_)};
  // A window that is already gone answers with BadWindow, which ends up in OnWindowGone.
  XSelectInput(display_, window, kClientWindowEventMask);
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
  auto on_destroyed = std::move(it->second.callbacks.on_destroyed);
  entries_.erase(it);
  if (on_destroyed) on_destroyed();
}

void WindowEventWatcher::OnFocusChange(const XFocusChangeEvent& event) {
  auto it = entries_.find(event.window);
  if (it == entries_.end()) return;
  if (it->second.focus.OnFocusEvent(event.type, event.mode, event.detail) &&
      it->second.callbacks.on_focus_in)
    it->second.callbacks.on_focus_in();
}

}  // namespace cefrt::x11
