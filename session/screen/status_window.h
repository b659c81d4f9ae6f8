#ifndef QUINTAR_SESSION_SCREEN_STATUS_WINDOW_H_
#define QUINTAR_SESSION_SCREEN_STATUS_WINDOW_H_

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <string>

namespace quintar_screen {

// A window over the whole screen with one line of text in the middle: what the kiosk shows
// while the shell is not up. Mapped once and never raised, so the shell's window, mapped
// later, stays above it. Its name is the line shown.
class StatusWindow {
 public:
  StatusWindow() = default;
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;
  ~StatusWindow();

  // False when no font could be opened.
  bool Create(Display* display);
  void Show(const std::string& line);
  // True when |event| was this window's (exposure, a new size).
  bool Handle(const XEvent& event);
  Window window() const { return window_; }

 private:
  void Draw();

  Display* display_ = nullptr;
  Window window_ = 0;
  XftDraw* draw_ = nullptr;
  XftFont* font_ = nullptr;
  XftColor text_ = {};
  unsigned long background_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::string line_;
};

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_STATUS_WINDOW_H_
