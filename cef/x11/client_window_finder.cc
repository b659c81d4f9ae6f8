/*
 * Matches windows to the watched PIDs by their PID property and calls a watch's callback when one
 * turns up. Watch and root-window events lead to Scan, which takes the manager's client list or,
 * without one, walks two levels of the window tree, and passes each window to ScanWindow. The
 * reported maps tie the steps together: ScanWindow enters a window before its callback runs, and
 * Forget removes it once it is gone, so repeated scans stay quiet.
 */
#include "cef/x11/client_window_finder.h"

#include <X11/Xatom.h>

#include <utility>

#include "cef/x11/window_properties.h"

namespace cefrt::x11 {
namespace {

// XQueryTree hands its array to the caller, so it is copied and then freed; a failed query gives
// an empty list.
std::vector<Window> ChildrenOf(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
    result.assign(children, children + count);
  if (children) XFree(children);
  return result;
}

}  // namespace

ClientWindowFinder::ClientWindowFinder(Display* display, Window root, const XAtoms& atoms)
    : display_(display), root_(root), atoms_(atoms) {}

void ClientWindowFinder::Watch(pid_t pid, NewWindowCallback on_new_window) {
  // The watch must be stored before the scan, which may call on_new_window before Watch returns.
  watches_.push_back({pid, std::move(on_new_window), {}});
  Scan();
}

void ClientWindowFinder::OnEvent(const XEvent& event) {
  switch (event.type) {
    case DestroyNotify:
      Forget(event.xdestroywindow.window, event.xany.serial);
      break;
    case PropertyNotify:
      if (event.xproperty.window == root_ && event.xproperty.atom == atoms_.net_client_list) Scan();
      break;
    case CreateNotify:
    case MapNotify:
    case ReparentNotify:
      // Only the fallback needs these; with a manager the client list says it all.
      if (event.xany.window == root_ && !have_client_list_) Scan();
      break;
  }
}

void ClientWindowFinder::OnWindowGone(Window window, unsigned long serial) {
  Forget(window, serial);
}

void ClientWindowFinder::Scan() {
  if (watches_.empty()) return;
  std::optional<std::vector<Window>> managed = ClientList();
  have_client_list_ = managed.has_value();
  if (managed) {
    for (Window window : *managed) ScanWindow(window, false);
  } else {
    for (Window window : RootChildrenAndGrandchildren()) ScanWindow(window, true);
  }
}

void ClientWindowFinder::ScanWindow(Window window, bool unmanaged) {
  if (!NeedsPidOf(window)) return;
  std::optional<unsigned long> pid = ReadCardinal(display_, window, atoms_.net_wm_pid);
  // A window turned away here is not marked as reported, so a later scan tries it again, for
  // instance once it is mapped or has its PID set.
  if (!pid || (unmanaged && !IsUnmanagedClient(window))) return;
  for (PidWatch& watch : watches_) {
    if (static_cast<unsigned long>(watch.pid) != *pid || watch.reported.count(window)) continue;
    // Hear of its destruction, so that a later window with the same id is reported again.
    watch.reported[window] = NextRequest(display_);
    XSelectInput(display_, window, kClientWindowEventMask);
    watch.on_new_window(window);
  }
}

std::optional<std::vector<Window>> ClientWindowFinder::ClientList() {
  auto list = ReadLongs(display_, root_, atoms_.net_client_list, XA_WINDOW);
  if (!list) return std::nullopt;
  return std::vector<Window>(list->begin(), list->end());
}

std::vector<Window> ClientWindowFinder::RootChildrenAndGrandchildren() {
  std::vector<Window> result;
  for (Window child : ChildrenOf(display_, root_)) {
    result.push_back(child);
    for (Window grandchild : ChildrenOf(display_, child)) result.push_back(grandchild);
  }
  return result;
}

bool ClientWindowFinder::IsUnmanagedClient(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  // Override-redirect windows are menus and tooltips; unmapped ones have not appeared yet.
  return !attributes.override_redirect && attributes.map_state != IsUnmapped;
}

// True while at least one watch lacks the window. With watches on two PIDs that stays so after one
// reports it; ScanWindow's own check then prevents a repeat.
bool ClientWindowFinder::NeedsPidOf(Window window) const {
  for (const PidWatch& watch : watches_)
    if (!watch.reported.count(window)) return true;
  return false;
}

void ClientWindowFinder::Forget(Window window, unsigned long serial) {
  for (PidWatch& watch : watches_) {
    auto it = watch.reported.find(window);
    // With 120 stored, a signal at serial 119 tells of an earlier window and changes nothing,
    // while 120 or later erases the entry.
    if (it != watch.reported.end() && serial >= it->second) watch.reported.erase(it);
  }
}

}  // namespace cefrt::x11
