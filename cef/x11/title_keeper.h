// Keeps the titles the runtime gives client windows: the engine writes its page title into
// _NET_WM_NAME and WM_NAME at each title change, and the keeper writes ours back. X thread.
#ifndef CEF_X11_TITLE_KEEPER_H_
#define CEF_X11_TITLE_KEEPER_H_

#include <X11/Xlib.h>

#include <map>
#include <string>

#include "cef/x11/window_duties.h"
#include "cef/x11/x_atoms.h"

namespace cefrt::x11 {

class TitleKeeper {
 public:
  TitleKeeper(Display* display, const XAtoms& atoms, WindowDuties& duties);

  // Sets the window's title and keeps it from now on.
  void Keep(Window window, const std::string& utf8);
  void OnEvent(const XEvent& event);

 private:
  // True when either title property of the window holds something other than |utf8|.
  bool Overwritten(Window window, const std::string& utf8) const;

  Display* const display_;
  const XAtoms& atoms_;
  WindowDuties& duties_;
  std::map<Window, std::string> titles_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_TITLE_KEEPER_H_
