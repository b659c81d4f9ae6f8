// Makes client windows with ids the test picks: xcb leaves id allocation to the caller, so a
// destroyed window's id can be given to a new window at once.
#ifndef TESTS_X11_XCB_WINDOW_MAKER_H_
#define TESTS_X11_XCB_WINDOW_MAKER_H_

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

namespace cefrt::x11::testing {

class XcbWindowMaker {
 public:
  explicit XcbWindowMaker(const std::string& display_name);
  ~XcbWindowMaker();
  XcbWindowMaker(const XcbWindowMaker&) = delete;
  XcbWindowMaker& operator=(const XcbWindowMaker&) = delete;

  bool ok() const { return !xcb_connection_has_error(connection_); }
  uint32_t NewId() { return xcb_generate_id(connection_); }
  // A mapped top-level window with this id and _NET_WM_PID.
  void Create(uint32_t id, unsigned long pid);
  void Destroy(uint32_t id);

 private:
  void Sync();

  xcb_connection_t* connection_;
};

}  // namespace cefrt::x11::testing

#endif  // TESTS_X11_XCB_WINDOW_MAKER_H_
