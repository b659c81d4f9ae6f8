#include "session/screen/pointer_hider.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

namespace quintar_screen {

bool PointerHider::Start(Display* display, Window status) {
  display_ = display;
  status_ = status;
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) return false;
  int major = 4, minor = 0;  // HideCursor came with XFixes 4
  XFixesQueryVersion(display, &major, &minor);
  if (major < 4) return false;
  if (!XQueryExtension(display, "XInputExtension", &xi_opcode_, &event_base, &error_base)) {
    return false;
  }
  major = 2;
  minor = 2;  // raw events from every device, grabbed or not
  if (XIQueryVersion(display, &major, &minor) != Success) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask = {XIAllDevices, sizeof(bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  moved_ = Clock::now();
  SetHidden(false);
  return true;
}

bool PointerHider::Handle(XEvent& event) {
  if (event.type != GenericEvent || event.xcookie.extension != xi_opcode_ ||
      event.xcookie.evtype != XI_RawMotion) {
    return false;
  }
  moved_ = Clock::now();
  if (hidden_) {
    XFixesShowCursor(display_, DefaultRootWindow(display_));
    SetHidden(false);
  }
  return true;
}

void PointerHider::Tick(Clock::time_point now) {
  if (hidden_ || now < moved_ + after_) return;
  XFixesHideCursor(display_, DefaultRootWindow(display_));
  SetHidden(true);
}

void PointerHider::SetHidden(bool hidden) {
  hidden_ = hidden;
  if (!status_) return;
  long value = hidden ? 1 : 0;
  XChangeProperty(display_, status_, XInternAtom(display_, "_QUINTAR_POINTER_HIDDEN", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
}

}  // namespace quintar_screen
