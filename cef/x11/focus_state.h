// Turns a window's FocusIn/FocusOut stream into real focus gains, dropping the Grab/Ungrab
// pairs that keyboard grabs (key grabs, a window manager's Alt+Tab) wrap around the window.
#ifndef CEF_X11_FOCUS_STATE_H_
#define CEF_X11_FOCUS_STATE_H_

namespace cefrt::x11 {

class FocusState {
 public:
  // `type` is FocusIn or FocusOut, `mode` and `detail` as in XFocusChangeEvent.
  // Returns true when this event means the window has just gained focus.
  bool OnFocusEvent(int type, int mode, int detail);
  bool focused() const { return focused_; }
  // What the server says when watching starts.
  void set_focused(bool focused) { focused_ = focused; }

 private:
  bool focused_ = false;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_FOCUS_STATE_H_
