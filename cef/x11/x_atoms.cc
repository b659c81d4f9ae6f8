/*
 * Resolves the layer's atoms through a table that pairs each name with the XAtoms field to fill,
 * so a new atom needs only its field and one row here.
 */
#include "cef/x11/x_atoms.h"

#include <iterator>

namespace cefrt::x11 {

XAtoms XAtoms::Intern(Display* display) {
  XAtoms atoms;
  struct Entry {
    const char* name;
    Atom* slot;
  };
  // The slots point into the local atoms, so they must be filled before it is returned.
  const Entry entries[] = {
      {"_NET_ACTIVE_WINDOW", &atoms.net_active_window},
      {"_NET_CLIENT_LIST", &atoms.net_client_list},
      {"_NET_SUPPORTING_WM_CHECK", &atoms.net_supporting_wm_check},
      {"_NET_WM_NAME", &atoms.net_wm_name},
      {"_NET_WM_PID", &atoms.net_wm_pid},
      {"_NET_WM_STATE", &atoms.net_wm_state},
      {"_NET_WM_STATE_MAXIMIZED_HORZ", &atoms.net_wm_state_maximized_horz},
      {"_NET_WM_STATE_MAXIMIZED_VERT", &atoms.net_wm_state_maximized_vert},
      {"UTF8_STRING", &atoms.utf8_string},
      {"WM_DELETE_WINDOW", &atoms.wm_delete_window},
      {"WM_PROTOCOLS", &atoms.wm_protocols},
      {"_CEFRT_SERVER_TIME_PROBE", &atoms.server_time_probe},
  };
  constexpr int kCount = static_cast<int>(std::size(entries));
  char* names[kCount];
  Atom values[kCount];
  for (int i = 0; i < kCount; ++i) names[i] = const_cast<char*>(entries[i].name);
  // False lets the server create names it does not know yet, so no field stays None merely because
  // no window manager has used the name.
  XInternAtoms(display, names, kCount, False, values);
  for (int i = 0; i < kCount; ++i) *entries[i].slot = values[i];
  return atoms;
}

}  // namespace cefrt::x11
