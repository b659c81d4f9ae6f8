#include "session/screen/screen_power.h"

#include <X11/extensions/dpms.h>

namespace quintar_screen {

bool ScreenPower::Apply(Display* display) const {
  if (blank_after_ > 0) {
    XSetScreenSaver(display, blank_after_, 0, PreferBlanking, AllowExposures);
  } else {
    XSetScreenSaver(display, 0, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(display);  // wakes a screen that was already blank
  }
  int event_base = 0, error_base = 0;
  if (!DPMSQueryExtension(display, &event_base, &error_base) || !DPMSCapable(display)) {
    return false;
  }
  if (blank_after_ > 0) {
    DPMSSetTimeouts(display, blank_after_, blank_after_, blank_after_);
    DPMSEnable(display);
  } else {
    DPMSDisable(display);
    DPMSForceLevel(display, DPMSModeOn);
  }
  return true;
}

}  // namespace quintar_screen
