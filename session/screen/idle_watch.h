#ifndef QUINTAR_SESSION_SCREEN_IDLE_WATCH_H_
#define QUINTAR_SESSION_SCREEN_IDLE_WATCH_H_

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>

namespace quintar_screen {

// Tells the session (SIGUSR1 to |session|) when the X server has seen no key, pointer or touch
// input for a set time, counted from the watch's start at the earliest. Once told, it waits for
// input before it can tell again: a fresh run nobody touched needs no second reset.
class IdleWatch {
 public:
  using Clock = std::chrono::steady_clock;

  IdleWatch(std::chrono::milliseconds after, pid_t session) : after_(after), session_(session) {}
  // False when the server lacks the MIT-SCREEN-SAVER extension (it reports the idle time).
  bool Start(Display* display);
  // Asks the server for its idle time; signals the session when it has reached the limit.
  void Tick(Clock::time_point now);
  Clock::time_point deadline() const { return next_; }

 private:
  Display* display_ = nullptr;
  std::chrono::milliseconds after_;
  pid_t session_;
  bool armed_ = true;
  Clock::time_point started_;
  Clock::time_point next_;
};

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_IDLE_WATCH_H_
