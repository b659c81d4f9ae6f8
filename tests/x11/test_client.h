// The test's own X connection: makes client windows as another program would and reads back
// what the layer did to them. Test thread only.
#ifndef TESTS_X11_TEST_CLIENT_H_
#define TESTS_X11_TEST_CLIENT_H_

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cef/x11/x_error_trap.h"

namespace cefrt::x11::testing {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

class TestClient {
 public:
  explicit TestClient(const std::string& display_name);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool ok() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
  // Makes the server handle everything sent so far.
  void Sync() const { XSync(display_, False); }

  // A top-level window with _NET_WM_PID = pid, mapped, optionally taking WM_DELETE_WINDOW.
  Window CreateClientWindow(unsigned long pid, bool delete_protocol = true);
  void SetPid(Window window, unsigned long pid);
  void Destroy(Window window);

  bool InClientList(Window window) const;  // managed by the window manager
  std::vector<Atom> NetWmState(Window window) const;
  int MapState(Window window) const;
  std::optional<long> WmState(Window window) const;    // ICCCM WM_STATE: 0, 1 or 3
  Rect RootRect(Window window) const;                  // in root coordinates
  std::optional<Rect> FrameRect(Window window) const;  // client plus _NET_FRAME_EXTENTS
  std::optional<Rect> WorkArea() const;
  Rect RootSize() const;
  // Raw bytes of a property and its type.
  std::optional<std::string> Bytes(Window window, Atom property, Atom* type = nullptr) const;
  // WM_NAME decoded from whatever encoding it was stored in.
  std::optional<std::string> WmNameAsUtf8(Window window) const;
  Window FocusWindow() const;
  // Takes ClientMessages of WM_PROTOCOLS / WM_DELETE_WINDOW that arrived for the window.
  int TakeDeleteRequests(Window window);

 private:
  std::optional<std::vector<long>> Longs(Window window, Atom property) const;

  Display* display_ = nullptr;
  std::unique_ptr<XErrorTrap> trap_;  // a test may query a window that is gone
};

}  // namespace cefrt::x11::testing

#endif  // TESTS_X11_TEST_CLIENT_H_
