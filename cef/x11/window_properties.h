// Small synchronous property reads and the event mask the layer puts on client windows.
// X thread only.
#ifndef CEF_X11_WINDOW_PROPERTIES_H_
#define CEF_X11_WINDOW_PROPERTIES_H_

#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "cef/x11/x_atoms.h"

namespace cefrt::x11 {

// Both the finder and the watcher select this on a client window: XSelectInput replaces this
// connection's mask, so the two must agree.
// PropertyChangeMask lets the title keeper see the engine overwrite a title.
constexpr long kClientWindowEventMask = StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

// A format-32 property as longs; nullopt when absent, of another type, or the window is gone.
std::optional<std::vector<unsigned long>> ReadLongs(Display* display, Window window, Atom property,
                                                    Atom type);
std::optional<unsigned long> ReadCardinal(Display* display, Window window, Atom property);

// True when an EWMH window manager announces itself through a live check window.
bool WindowManagerRunning(Display* display, Window root, const XAtoms& atoms);

}  // namespace cefrt::x11

#endif  // CEF_X11_WINDOW_PROPERTIES_H_
