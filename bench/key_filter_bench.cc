// Latency of the native key pre-filter: from a key event made with XTest to its arrival at the
// window it was typed into, with the filter (the event held, decided on a TaskLoop thread as the
// runtime's UI thread does, then replayed) and without it. Also the filter's own share: the
// time from the X thread offering the event to the answer being given. Needs a display; run
// it as scripts/with-display.sh build/bench/key_filter_bench.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cef/browser/threads/task_loop.h"
#include "cef/x11/x11_services.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 1000;

struct Percentiles {
  double p50, p99;
};

Percentiles Of(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// Types |rounds| presses and releases of 'a' into |window| and returns, for each press, the
// microseconds until it arrived there.
std::vector<double> TypeAndTime(Display* display, Window window, int rounds) {
  const KeyCode code = XKeysymToKeycode(display, XK_a);
  std::vector<double> us;
  for (int i = 0; i < rounds; ++i) {
    const auto sent = Clock::now();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    XEvent event;
    XWindowEvent(display, window, KeyPressMask, &event);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    XWindowEvent(display, window, KeyReleaseMask, &event);
  }
  return us;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display; run under scripts/with-display.sh\n");
    return 1;
  }
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, 0, 0);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapRaised(display, window);
  for (XEvent e; XWindowEvent(display, window, StructureNotifyMask, &e), e.type != MapNotify;) {
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);

  const std::vector<double> plain = TypeAndTime(display, window, kRounds);

  std::string error;
  std::unique_ptr<cefrt::x11::X11Services> x11 = cefrt::x11::X11Services::Open(&error);
  if (!x11) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The decision runs on a loop of the runtime's own kind, as on its UI thread.
  cefrt::TaskThread ui;
  std::mutex mutex;
  std::vector<double> decision_us;
  cefrt::x11::KeyFilterHandlers handlers;
  handlers.decide = [&](cefrt::x11::WindowId, std::vector<cefrt::x11::KeyEvent> events,
                        cefrt::x11::KeyAnswer answer) {
    const auto offered = Clock::now();
    ui.loop().Post([&, offered, answer, events] {
      const bool swallow = events[0].windows_key_code == 0x7B;  // the shell's F12 row
      {
        // Recorded before the answer, which lets the main thread go on and read the times.
        std::lock_guard<std::mutex> lock(mutex);
        decision_us.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - offered).count());
      }
      answer(swallow);
    });
  };
  x11->SetKeyFilterHandlers(std::move(handlers));
  x11->FilterKeysOf(window);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<double> filtered = TypeAndTime(display, window, kRounds);

  std::vector<double> decisions;
  {
    std::lock_guard<std::mutex> lock(mutex);
    decisions = decision_us;
  }
  const Percentiles a = Of(plain), b = Of(filtered), c = Of(decisions);
  std::printf("key press to window, %d presses of 'a' (microseconds)\n", kRounds);
  std::printf("  without the filter    p50 %7.1f  p99 %7.1f\n", a.p50, a.p99);
  std::printf("  with the filter       p50 %7.1f  p99 %7.1f\n", b.p50, b.p99);
  std::printf("  added by the filter   p50 %7.1f  p99 %7.1f\n", b.p50 - a.p50, b.p99 - a.p99);
  std::printf("  X thread offer to answer (decision thread hop) p50 %7.1f  p99 %7.1f\n", c.p50,
              c.p99);
  x11.reset();
  XCloseDisplay(display);
  return 0;
}
