#ifndef QUINTAR_SESSION_SCREEN_SERVER_KEYS_H_
#define QUINTAR_SESSION_SCREEN_SERVER_KEYS_H_

#include <X11/Xlib.h>

namespace quintar_screen {

// Takes the X server's own key actions (SwitchScreen: Ctrl+Alt+F1..F12 to a text console;
// Terminate: Ctrl+Alt+Backspace) out of the core keyboard's compiled map and out of the
// interpretations that would put them back when keysyms change. A new keyboard or a new map
// brings them back, so the events that say so strip them again.
class ServerKeys {
 public:
  // False when the server has no XKB.
  bool Start(Display* display);
  // Strips again after a map change; true when |event| was an XKB event.
  bool Handle(const XEvent& event);
  // How many key actions and interpretations the last strip turned off (for the log line).
  int last_stripped() const { return last_stripped_; }

 private:
  int StripKeyActions();
  int StripInterpretations();

  Display* display_ = nullptr;
  int event_base_ = 0;
  int last_stripped_ = 0;
};

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_SERVER_KEYS_H_
