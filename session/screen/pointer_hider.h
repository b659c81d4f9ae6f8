#ifndef QUINTAR_SESSION_SCREEN_POINTER_HIDER_H_
#define QUINTAR_SESSION_SCREEN_POINTER_HIDER_H_

#include <X11/Xlib.h>

#include <chrono>

namespace quintar_screen {

// Hides the pointer on the whole screen (XFixes, on the root window) after a time without
// movement and shows it again on the next move (XInput 2 raw motion, from every device).
class PointerHider {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PointerHider(std::chrono::milliseconds after) : after_(after) {}
  // False when the server lacks XFixes or XInput 2. |status| carries the state for those who
  // look from outside (_QUINTAR_POINTER_HIDDEN, 1 or 0): the server tells no client of it.
  bool Start(Display* display, Window status);
  // True when |event| was a raw motion (the pointer is shown, the wait starts again).
  bool Handle(XEvent& event);
  // Hides the pointer once its time has come.
  void Tick(Clock::time_point now);
  Clock::time_point deadline() const {
    return hidden_ ? Clock::time_point::max() : moved_ + after_;
  }

 private:
  void SetHidden(bool hidden);

  Display* display_ = nullptr;
  Window status_ = 0;
  int xi_opcode_ = 0;
  std::chrono::milliseconds after_;
  Clock::time_point moved_;
  bool hidden_ = false;
};

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_POINTER_HIDER_H_
