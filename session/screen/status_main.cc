// quintar-status: the kiosk session's own X client. It holds the display for the whole session
// (the server resets its settings once no client is left), strips the server's key actions,
// keeps the screen on or blanks it on a schedule, can hide an idle pointer, tells the session
// of idle time, and shows the status lines it reads on stdin while the shell is not up.
// It ends at the end of its input: when the session that feeds it is gone.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "session/screen/idle_watch.h"
#include "session/screen/pointer_hider.h"
#include "session/screen/screen_power.h"
#include "session/screen/server_keys.h"
#include "session/screen/status_options.h"
#include "session/screen/status_window.h"
#include "session/screen/x_display.h"

namespace quintar_screen {
namespace {

using Clock = std::chrono::steady_clock;

void Say(const std::string& line) {
  std::fprintf(stderr, "quintar-status: %s\n", line.c_str());
}

// The complete lines read from stdin, keeping the last; false at the end of input.
class LineReader {
 public:
  bool Read(std::string* last_line) {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return false;
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    pending_.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
      *last_line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
    }
    if (pending_.size() > 4096) pending_.clear();  // no line is that long
    return true;
  }

 private:
  std::string pending_;
};

struct Parts {
  ServerKeys keys;
  StatusWindow window;
  std::unique_ptr<PointerHider> pointer;
  std::unique_ptr<IdleWatch> idle;
};

void StartParts(Display* display, const StatusOptions& options, Parts* parts) {
  if (!parts->keys.Start(display)) Say("no XKB on this display: its server keys stay as they are");
  if (!parts->window.Create(display)) Say("no font could be opened: the status stays blank");
  if (options.hide_pointer_after.count() > 0) {
    parts->pointer = std::make_unique<PointerHider>(options.hide_pointer_after);
    if (!parts->pointer->Start(display, parts->window.window())) {
      Say("no XFixes 4 or XInput 2 on this display: the pointer stays shown");
      parts->pointer.reset();
    }
  }
  if (options.reset_after_idle.count() > 0) {
    parts->idle = std::make_unique<IdleWatch>(options.reset_after_idle, options.session);
    if (!parts->idle->Start(display)) {
      Say("no MIT-SCREEN-SAVER on this display: no reset after idle time");
      parts->idle.reset();
    }
  }
  ScreenPower(options.blank_after_seconds).Apply(display);
}

int PollTimeout(const Parts& parts, Clock::time_point now) {
  Clock::time_point next = Clock::time_point::max();
  if (parts.pointer) next = std::min(next, parts.pointer->deadline());
  if (parts.idle) next = std::min(next, parts.idle->deadline());
  if (next == Clock::time_point::max()) return -1;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000));
}

void HandleEvents(Display* display, Parts* parts) {
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == GenericEvent && XGetEventData(display, &event.xcookie)) {
      if (parts->pointer) parts->pointer->Handle(event);
      XFreeEventData(display, &event.xcookie);
      continue;
    }
    if (!parts->keys.Handle(event)) parts->window.Handle(event);
  }
}

int Run(const StatusOptions& options) {
  XDisplay display(XOpenDisplay(nullptr));
  if (!display) {
    const char* name = getenv("DISPLAY");
    Say(std::string("cannot open the X display ") + (name ? name : "(DISPLAY is not set)"));
    return 1;
  }
  Parts parts;
  StartParts(display.get(), options, &parts);
  XFlush(display.get());
  LineReader input;
  std::string line;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(display.get()), POLLIN, 0}};
  while (true) {
    HandleEvents(display.get(), &parts);
    XFlush(display.get());
    const int ready = poll(fds, 2, PollTimeout(parts, Clock::now()));
    if (ready < 0 && errno != EINTR) return 1;
    if (fds[1].revents & (POLLERR | POLLHUP)) {
      Say("the X display closed");
      return 1;
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      if (!input.Read(&line)) return 0;
      parts.window.Show(line);
    }
    const Clock::time_point now = Clock::now();
    if (parts.pointer) parts.pointer->Tick(now);
    if (parts.idle) parts.idle->Tick(now);
  }
}

}  // namespace
}  // namespace quintar_screen

int main(int argc, char** argv) {
  quintar_screen::StatusOptions options;
  const std::string error = options.Parse(argc, argv);
  if (!error.empty()) {
    quintar_screen::Say(error);
    return 2;
  }
  return quintar_screen::Run(options);
}
