// The atoms the layer uses, interned in one round trip.
#ifndef CEF_X11_X_ATOMS_H_
#define CEF_X11_X_ATOMS_H_

#include <X11/Xlib.h>

namespace cefrt::x11 {

struct XAtoms {
  static XAtoms Intern(Display* display);

  Atom net_active_window = None;
  Atom net_client_list = None;
  Atom net_supporting_wm_check = None;
  Atom net_wm_name = None;
  Atom net_wm_pid = None;
  Atom net_wm_state = None;
  Atom net_wm_state_maximized_horz = None;
  Atom net_wm_state_maximized_vert = None;
  Atom utf8_string = None;
  Atom wm_delete_window = None;
  Atom wm_protocols = None;
  Atom server_time_probe = None;  // our own property, touched only to learn the server time
};

}  // namespace cefrt::x11

#endif  // CEF_X11_X_ATOMS_H_
