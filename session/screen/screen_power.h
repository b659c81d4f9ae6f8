#ifndef QUINTAR_SESSION_SCREEN_SCREEN_POWER_H_
#define QUINTAR_SESSION_SCREEN_SCREEN_POWER_H_

#include <X11/Xlib.h>

namespace quintar_screen {

// The screen saver and DPMS: off, so that a kiosk never goes dark (blank_after_seconds 0), or
// a deployment's schedule: blank after that many seconds without input, and then DPMS standby,
// suspend and off at the same time.
class ScreenPower {
 public:
  explicit ScreenPower(int blank_after_seconds) : blank_after_(blank_after_seconds) {}
  // False when the server has no DPMS (the screen saver is set all the same).
  bool Apply(Display* display) const;

 private:
  int blank_after_;
};

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_SCREEN_POWER_H_
