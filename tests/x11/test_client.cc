/*
 * Acts as an ordinary X program on its own connection: it makes windows, then reads back
 * properties, geometry, focus and messages for the tests to compare. Most property readers go
 * through one helper for 32-bit values, while raw bytes and the decoded name have their own paths.
 * Creating and destroying a window end with a sync, so the server has handled them on return;
 * setting the pid alone does not.
 */
#include "tests/x11/test_client.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace cefrt::x11::testing {

TestClient::TestClient(const std::string& display_name)
    : display_(XOpenDisplay(display_name.c_str())) {
  // The trap needs an open display. After a failed open both members stay null and ok() returns
  // false, which callers must check first.
  if (display_) trap_ = std::make_unique<XErrorTrap>(display_);
}

TestClient::~TestClient() {
  if (display_) XCloseDisplay(display_);
}

Window TestClient::CreateClientWindow(unsigned long pid, bool delete_protocol) {
  Window window = XCreateSimpleWindow(display_, root(), 10, 10, 300, 200, 0, 0, 0xffffff);
  SetPid(window, pid);
  XStoreName(display_, window, "x11 test window");
  if (delete_protocol) {
    Atom protocols[] = {atom("WM_DELETE_WINDOW")};
    XSetWMProtocols(display_, window, protocols, 1);
  }
  XSelectInput(display_, window, StructureNotifyMask);
  // Mapped last, because a window manager reads the pid, name and protocols when it takes the
  // window on.
  XMapWindow(display_, window);
  Sync();
  return window;
}

void TestClient::SetPid(Window window, unsigned long pid) {
  // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the value must
  // not be passed as a 32-bit integer.
  long value = static_cast<long>(pid);
  XChangeProperty(display_, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
}

void TestClient::Destroy(Window window) {
  XDestroyWindow(display_, window);
  Sync();
}

// A missing property still returns Success but with format 0, so the format test turns it into
// nullopt. An existing 32-bit property with no items gives an empty vector instead. The read limit
// of 1 << 16 counts 32-bit units, not bytes.
std::optional<std::vector<long>> TestClient::Longs(Window window, Atom property) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1 << 16, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success ||
      format != 32) {
    if (data) XFree(data);
    return std::nullopt;
  }
  const long* values = reinterpret_cast<const long*>(data);
  std::vector<long> result(values, values + count);
  XFree(data);
  return result;
}

bool TestClient::InClientList(Window window) const {
  auto list = Longs(root(), atom("_NET_CLIENT_LIST"));
  if (!list) return false;
  for (long w : *list)
    if (static_cast<Window>(w) == window) return true;
  return false;
}

std::vector<Atom> TestClient::NetWmState(Window window) const {
  auto values = Longs(window, atom("_NET_WM_STATE"));
  // A missing property and an empty state list both come back as an empty vector.
  return values ? std::vector<Atom>(values->begin(), values->end()) : std::vector<Atom>{};
}

int TestClient::MapState(Window window) const {
  XWindowAttributes attributes;
  // -1 keeps a vanished window apart from an unmapped one, as IsUnmapped is 0.
  if (!XGetWindowAttributes(display_, window, &attributes)) return -1;
  return attributes.map_state;
}

std::optional<long> TestClient::WmState(Window window) const {
  auto values = Longs(window, atom("WM_STATE"));
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

Rect TestClient::RootRect(Window window) const {
  Window unused_root = None, child = None;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display_, window, &unused_root, &x, &y, &width, &height, &border, &depth);
  // XGetGeometry gives a position relative to the parent, which may be a manager's frame.
  // Translating the window's own origin overwrites x and y with root coordinates; width and height
  // stay.
  XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
  return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<Rect> TestClient::FrameRect(Window window) const {
  auto extents = Longs(window, atom("_NET_FRAME_EXTENTS"));  // left, right, top, bottom
  if (!extents || extents->size() != 4) return std::nullopt;
  const Rect client = RootRect(window);
  const auto& e = *extents;
  // A 300x200 client at (100, 100) with extents 5, 5, 20, 5 gives a frame at (95, 80) of 310x225.
  return Rect{client.x - static_cast<int>(e[0]), client.y - static_cast<int>(e[2]),
              client.width + static_cast<int>(e[0] + e[1]),
              client.height + static_cast<int>(e[2] + e[3])};
}

std::optional<Rect> TestClient::WorkArea() const {
  auto area = Longs(root(), atom("_NET_WORKAREA"));
  // The property holds four values per desktop, hence "less than 4" rather than "not 4"; only the
  // first desktop is used.
  if (!area || area->size() < 4) return std::nullopt;
  const auto& a = *area;
  return Rect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
              static_cast<int>(a[3])};
}

Rect TestClient::RootSize() const {
  return {0, 0, DisplayWidth(display_, DefaultScreen(display_)),
          DisplayHeight(display_, DefaultScreen(display_))};
}

std::optional<std::string> TestClient::Bytes(Window window, Atom property, Atom* type) const {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1 << 16, False, AnyPropertyType, &actual,
                         &format, &count, &after, &data) != Success ||
      actual == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // The count is in items, which is the byte length for 8-bit properties such as text. Passing it
  // keeps embedded zero bytes.
  std::string bytes(reinterpret_cast<const char*>(data), count);
  XFree(data);
  if (type) *type = actual;
  return bytes;
}

std::optional<std::string> TestClient::WmNameAsUtf8(Window window) const {
  XTextProperty text{};
  if (!XGetWMName(display_, window, &text)) return std::nullopt;
  char** list = nullptr;
  int count = 0;
  std::optional<std::string> result;
  // A positive result counts characters that could not be converted, so a lossy conversion also
  // ends as nullopt.
  if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) == Success && count > 0)
    result = list[0];
  if (list) XFreeStringList(list);
  if (text.value) XFree(text.value);
  return result;
}

Window TestClient::FocusWindow() const {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

int TestClient::TakeDeleteRequests(Window window) {
  Sync();
  int count = 0;
  XEvent event;
  // Matches by type, because ClientMessage has no event mask to select it by. Each match leaves
  // the queue, even one of another protocol, so a second call counts only newer requests.
  while (XCheckTypedWindowEvent(display_, window, ClientMessage, &event)) {
    if (event.xclient.message_type == atom("WM_PROTOCOLS") &&
        static_cast<Atom>(event.xclient.data.l[0]) == atom("WM_DELETE_WINDOW"))
      ++count;
  }
  return count;
}

}  // namespace cefrt::x11::testing
