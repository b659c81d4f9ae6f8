// Prints, one line each, every map and unmap of a child of the root window, with the time in
// ms (CLOCK_MONOTONIC): "<ms> map|unmap <window> <override-redirect>". The e2e tests use it to
// see windows that are shown even for a moment.
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      printf("%.1f map 0x%lx %d\n", now_ms(), event.xmap.window, event.xmap.override_redirect);
    } else if (event.type == UnmapNotify) {
      printf("%.1f unmap 0x%lx 0\n", now_ms(), event.xunmap.window);
    } else {
      continue;
    }
    fflush(stdout);
  }
}
