#ifndef QUINTAR_SESSION_SCREEN_X_DISPLAY_H_
#define QUINTAR_SESSION_SCREEN_X_DISPLAY_H_

#include <X11/Xlib.h>

#include <memory>

namespace quintar_screen {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The status program's one X connection, held for the whole session: the server resets what
// the other parts set (key actions, blanking, the hidden pointer) once no client is left.
using XDisplay = std::unique_ptr<Display, DisplayCloser>;

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_X_DISPLAY_H_
