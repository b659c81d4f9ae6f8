/*
 * Draws one centred line of text in a screen-sized X window through Xft. Create opens the font,
 * takes the colours, then makes and maps the window; a Show before that only stores the line,
 * which Create uses as the window's name. Afterwards the line is painted by Show and again on
 * exposure, from the stored text and the size last reported.
 */
#include "session/screen/status_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace quintar_screen {
namespace {

// Light text on a dark blue-grey: plainly a screen that is on, readable from a distance.
constexpr unsigned short kBackground[] = {0x1f00, 0x2a00, 0x3800};
constexpr char kTextColour[] = "#f2f2f2";
constexpr char kClass[] = "quintar-status";

// Channels are 16 bits wide: 0x1f00 of 0xffff is about 12% red.
unsigned long AllocColour(Display* display, const unsigned short rgb[3]) {
  XColor colour = {};
  colour.red = rgb[0];
  colour.green = rgb[1];
  colour.blue = rgb[2];
  colour.flags = DoRed | DoGreen | DoBlue;
  XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
  return colour.pixel;
}

// Sets the UTF-8 name that newer window managers read and the older WM_NAME beside it.
void SetName(Display* display, Window window, const std::string& name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, bytes,
                  static_cast<int>(name.size()));
  XStoreName(display, window, name.c_str());
}

}  // namespace

StatusWindow::~StatusWindow() {
  if (!display_) return;
  Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
  Colormap colormap = DefaultColormap(display_, DefaultScreen(display_));
  // The draw object refers to the window, so it goes first.
  if (draw_) XftDrawDestroy(draw_);
  XftColorFree(display_, visual, colormap, &text_);
  if (font_) XftFontClose(display_, font_);
  if (window_) XDestroyWindow(display_, window_);
}

bool StatusWindow::Create(Display* display) {
  display_ = display;
  const int screen = DefaultScreen(display);
  width_ = DisplayWidth(display, screen);
  height_ = DisplayHeight(display, screen);
  // A size that reads across a room on any screen: a twentieth of the screen's height.
  const std::string pattern = "sans-serif:pixelsize=" + std::to_string(std::max(16, height_ / 20));
  font_ = XftFontOpenName(display, screen, pattern.c_str());
  // window_ stays 0 on this path, which later keeps Show from drawing and makes Handle turn every
  // event down.
  if (!font_) return false;
  Visual* visual = DefaultVisual(display, screen);
  Colormap colormap = DefaultColormap(display, screen);
  XftColorAllocName(display, visual, colormap, kTextColour, &text_);
  background_ = AllocColour(display, kBackground);

  XSetWindowAttributes attributes = {};
  attributes.background_pixel = background_;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  window_ =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, width_, height_, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XClassHint hint = {const_cast<char*>(kClass), const_cast<char*>(kClass)};
  XSetClassHint(display, window_, &hint);
  Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // Set before the window is mapped, because a window manager reads the initial state from this
  // property at that moment.
  XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
  draw_ = XftDrawCreate(display, window_, visual, colormap);
  SetName(display, window_, line_);
  XMapWindow(display, window_);
  return true;
}

void StatusWindow::Show(const std::string& line) {
  line_ = line;
  if (!window_) return;
  SetName(display_, window_, line_);
  Draw();
}

bool StatusWindow::Handle(const XEvent& event) {
  if (!window_ || event.xany.window != window_) return false;
  if (event.type == ConfigureNotify) {
    // Only stored: the exposure that follows a resize does the drawing.
    width_ = event.xconfigure.width;
    height_ = event.xconfigure.height;
  } else if (event.type == Expose && event.xexpose.count == 0) {
    // Reached for the last Expose of a series only (count 0), so a series paints once.
    Draw();
  }
  return true;
}

void StatusWindow::Draw() {
  XClearWindow(display_, window_);
  const auto* bytes = reinterpret_cast<const FcChar8*>(line_.data());
  const int length = static_cast<int>(line_.size());
  XGlyphInfo extents = {};
  XftTextExtentsUtf8(display_, font_, bytes, length, &extents);
  const int x = (width_ - extents.xOff) / 2;
  // Xft wants the baseline, not the top: height 1080, ascent 50 and descent 14 put the top at 508
  // and the baseline at 558.
  const int y = (height_ - (font_->ascent + font_->descent)) / 2 + font_->ascent;
  XftDrawStringUtf8(draw_, &text_, font_, x, y, bytes, length);
  XFlush(display_);
}

}  // namespace quintar_screen
