#include "session/screen/idle_watch.h"

#include <X11/extensions/scrnsaver.h>
#include <signal.h>

#include <algorithm>

namespace quintar_screen {
namespace {

// How often a watch that has told waits to see input again.
constexpr std::chrono::milliseconds kRearmPoll{250};

}  // namespace

bool IdleWatch::Start(Display* display) {
  display_ = display;
  int event_base = 0, error_base = 0;
  if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) return false;
  started_ = next_ = Clock::now();
  return true;
}

void IdleWatch::Tick(Clock::time_point now) {
  if (now < next_) return;
  XScreenSaverInfo info = {};
  if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info)) {
    next_ = now + kRearmPoll;
    return;
  }
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_);
  const std::chrono::milliseconds idle =
      std::min(std::chrono::milliseconds(info.idle), since_start);
  if (idle < after_) {
    armed_ = true;
    next_ = now + std::max(after_ - idle, std::chrono::milliseconds(1));
    return;
  }
  if (armed_) {
    kill(session_, SIGUSR1);
    armed_ = false;
  }
  next_ = now + kRearmPoll;
}

}  // namespace quintar_screen
