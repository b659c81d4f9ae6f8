// Learns the current X server time without waiting: touching a property on a private window
// makes the server send a PropertyNotify stamped with its time. X thread only.
#ifndef CEF_X11_SERVER_TIME_SOURCE_H_
#define CEF_X11_SERVER_TIME_SOURCE_H_

#include <X11/Xlib.h>

#include <deque>
#include <functional>

namespace cefrt::x11 {

class ServerTimeSource {
 public:
  // The window lives as long as the connection: closing it destroys the window, and after a
  // lost connection no Xlib call may be made at all.
  ServerTimeSource(Display* display, Window root, Atom probe_property);
  ServerTimeSource(const ServerTimeSource&) = delete;
  ServerTimeSource& operator=(const ServerTimeSource&) = delete;

  // `then` runs from OnEvent once the stamped event is back.
  void Request(std::function<void(Time)> then);
  // True when the event was the answer to a Request.
  bool OnEvent(const XEvent& event);

 private:
  Display* const display_;
  const Atom probe_property_;
  Window window_ = None;
  std::deque<std::function<void(Time)>> waiting_;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_SERVER_TIME_SOURCE_H_
