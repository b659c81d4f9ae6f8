// Prints, one line each, every title any window on the display is given, with the time in ms
// (CLOCK_MONOTONIC): "<ms> title <window> <title as UTF-8>". Windows are watched from their
// creation, so a title held for a moment is still seen; the e2e tests use it to read the
// sequence of documents a window showed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;  // a window gone before it was read
  return 0;
}

static void print_title(Display* display, Window window, Atom name, Atom utf8) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(display, window, name, 0, 1 << 16, False, utf8, &type, &format, &count,
                         &after, &data) != Success ||
      !data) {
    return;
  }
  if (type == utf8 && format == 8) {
    printf("%.1f title 0x%lx %.*s\n", now_ms(), window, (int)count, (const char*)data);
    fflush(stdout);
  }
  XFree(data);
}

static void watch(Display* display, Window window, Atom name, Atom utf8) {
  XSelectInput(display, window, PropertyChangeMask);
  print_title(display, window, name, utf8);  // set before the selection took effect
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XSetErrorHandler(ignore_errors);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  Window root_return, parent, *children = NULL;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) watch(display, children[i], name, utf8);
    if (children) XFree(children);
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify) {
      watch(display, event.xcreatewindow.window, name, utf8);
    } else if (event.type == PropertyNotify && event.xproperty.atom == name &&
               event.xproperty.state == PropertyNewValue) {
      print_title(display, event.xproperty.window, name, utf8);
    }
  }
}
