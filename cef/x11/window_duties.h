// The window requests the shell makes of a client window. Each returns at once; a window that
// is gone shows up as a trapped BadWindow. X thread only.
#ifndef CEF_X11_WINDOW_DUTIES_H_
#define CEF_X11_WINDOW_DUTIES_H_

#include <X11/Xlib.h>

#include <string>

#include "cef/x11/x_atoms.h"

namespace cefrt::x11 {

class WindowDuties {
 public:
  WindowDuties(Display* display, Window root, const XAtoms& atoms);

  void Maximize(Window window);
  void Minimize(Window window);
  void Show(Window window);
  void Hide(Window window);
  void Resize(Window window, int width, int height);
  // `time` is a current server timestamp; managers refuse stale activations.
  void Activate(Window window, Time time);
  void SetTitle(Window window, const std::string& utf8);
  // Sends WM_DELETE_WINDOW when the window takes part in that protocol; otherwise does nothing.
  void RequestClose(Window window, Time time);

 private:
  bool ManagerRunning() const;
  void SendToRoot(Window window, Atom message_type, long l0, long l1, long l2, long l3);
  bool SupportsDeleteWindow(Window window) const;

  Display* const display_;
  const Window root_;
  const XAtoms& atoms_;
  const int screen_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_WINDOW_DUTIES_H_
