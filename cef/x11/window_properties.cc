#include "cef/x11/window_properties.h"

#include <X11/Xatom.h>

namespace cefrt::x11 {

std::optional<std::vector<unsigned long>> ReadLongs(Display* display, Window window, Atom property,
                                                    Atom type) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long count = 0;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1 << 16, False, type,
                                        &actual_type, &actual_format, &count, &bytes_after, &data);
  std::optional<std::vector<unsigned long>> result;
  if (status == Success && actual_type == type && actual_format == 32) {
    // Xlib hands format-32 data back as an array of long, whatever the size of long.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    result.emplace(values, values + count);
  }
  if (data) XFree(data);
  return result;
}

std::optional<unsigned long> ReadCardinal(Display* display, Window window, Atom property) {
  auto values = ReadLongs(display, window, property, XA_CARDINAL);
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

bool WindowManagerRunning(Display* display, Window root, const XAtoms& atoms) {
  auto check = ReadLongs(display, root, atoms.net_supporting_wm_check, XA_WINDOW);
  if (!check || check->empty()) return false;
  // A stale check window left by a dead manager is gone (BadWindow, trapped) or not self-pointing.
  auto self = ReadLongs(display, check->front(), atoms.net_supporting_wm_check, XA_WINDOW);
  return self && !self->empty() && self->front() == check->front();
}

}  // namespace cefrt::x11
