/*
 * Sends raw xcb requests over one connection, which the object opens when constructed and closes
 * when destroyed. Create and Destroy finish with a round trip, so the server has processed their
 * requests by the time they return.
 */
#include "tests/x11/xcb_window_maker.h"

#include <cstdlib>
#include <cstring>

namespace cefrt::x11::testing {

XcbWindowMaker::XcbWindowMaker(const std::string& display_name)
    : connection_(xcb_connect(display_name.c_str(), nullptr)) {}

XcbWindowMaker::~XcbWindowMaker() {
  xcb_disconnect(connection_);
}

void XcbWindowMaker::Create(uint32_t id, unsigned long pid) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const char* name = "_NET_WM_PID";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
  const uint32_t value = static_cast<uint32_t>(pid);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                      &value);
  std::free(atom);
  xcb_map_window(connection_, id);
  Sync();
}

void XcbWindowMaker::Destroy(uint32_t id) {
  xcb_destroy_window(connection_, id);
  Sync();
}

void XcbWindowMaker::Sync() {
  // The server handles a connection's requests in order, so this reply shows that the earlier ones
  // are done; the focus it reports is thrown away.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace cefrt::x11::testing
