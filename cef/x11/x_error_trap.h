// Keeps X protocol errors and a lost connection from ending the process.
#ifndef CEF_X11_X_ERROR_TRAP_H_
#define CEF_X11_X_ERROR_TRAP_H_

#include <X11/Xlib.h>

#include <atomic>
#include <vector>

namespace cefrt::x11 {

struct XErrorRecord {
  int error_code = 0;  // BadWindow, BadMatch, ...
  int request_code = 0;
  unsigned long resource_id = 0;
  unsigned long serial = 0;  // of the failed request
};

// Xlib's handlers are process-wide: ours are installed once and route each error to the trap
// of its display. Errors on displays without a trap go to the handlers that were there before.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // The thread that uses the display: errors recorded since the last call.
  std::vector<XErrorRecord> TakeErrors();
  bool has_errors() const;
  // Set once Xlib has found the connection broken; the display is then unusable.
  bool connection_lost() const { return connection_lost_.load(); }
  // For a loss noticed outside Xlib (the socket hung up).
  void MarkConnectionLost() { connection_lost_.store(true); }

 private:
  static int OnProtocolError(Display* display, XErrorEvent* event);
  static int OnIoError(Display* display);
  static void OnConnectionLost(Display* display, void* trap);

  Display* const display_;
  std::vector<XErrorRecord> errors_;  // guarded by the registry's mutex
  std::atomic<bool> connection_lost_{false};
};

}  // namespace cefrt::x11

#endif  // CEF_X11_X_ERROR_TRAP_H_
