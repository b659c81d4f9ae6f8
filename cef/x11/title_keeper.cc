/*
 * Holds one title per kept window and has it written again when the window's title properties come
 * to differ from it. Keep records the title, selects the window's events and makes the first
 * write. From then on OnEvent drives the work: a property notification leads to a fresh read from
 * the server, and a difference to another write. The record ends with the window's destruction.
 */
#include "cef/x11/title_keeper.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <optional>

#include "cef/x11/window_properties.h"

namespace cefrt::x11 {

namespace {

std::optional<std::string> ReadUtf8(Display* display, Window window, Atom property, Atom type) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long count = 0;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType,
                         &actual_type, &actual_format, &count, &bytes_after, &data);
  std::optional<std::string> text;
  // An absent property comes back with format 0, so the result is nullopt, which differs from
  // every title, even an empty one.
  if (status == Success && actual_format == 8 && data) {
    if (actual_type == type) {
      text.emplace(reinterpret_cast<const char*>(data), count);
    } else {
      // STRING or COMPOUND_TEXT: converted through the locale.
      XTextProperty property_value{data, actual_type, actual_format, count};
      char** list = nullptr;
      int items = 0;
      // A positive result counts the characters that could not be converted and still comes with a
      // list; only negative values are errors.
      if (Xutf8TextPropertyToTextList(display, &property_value, &list, &items) >= Success &&
          items > 0) {
        text.emplace(list[0]);
      }
      if (list) XFreeStringList(list);
    }
  }
  if (data) XFree(data);
  return text;
}

}  // namespace

TitleKeeper::TitleKeeper(Display* display, const XAtoms& atoms, WindowDuties& duties)
    : display_(display), atoms_(atoms), duties_(duties) {}

void TitleKeeper::Keep(Window window, const std::string& utf8) {
  titles_[window] = utf8;
  // The same mask the finder and the watcher select, so that none of them undoes another.
  XSelectInput(display_, window, kClientWindowEventMask);
  duties_.SetTitle(window, utf8);
}

void TitleKeeper::OnEvent(const XEvent& event) {
  if (event.type == DestroyNotify) {
    // X ids can be reused, so a leftover title could be forced on an unrelated later window.
    titles_.erase(event.xdestroywindow.window);
    return;
  }
  if (event.type != PropertyNotify || event.xproperty.state != PropertyNewValue) return;
  const Atom atom = event.xproperty.atom;
  if (atom != atoms_.net_wm_name && atom != XA_WM_NAME) return;
  auto it = titles_.find(event.xproperty.window);
  // Our own writes come back as notifications too: only a different value is rewritten.
  if (it != titles_.end() && Overwritten(it->first, it->second)) {
    duties_.SetTitle(it->first, it->second);
  }
}

bool TitleKeeper::Overwritten(Window window, const std::string& utf8) const {
  return ReadUtf8(display_, window, atoms_.net_wm_name, atoms_.utf8_string) != utf8 ||
         ReadUtf8(display_, window, XA_WM_NAME, atoms_.utf8_string) != utf8;
}

}  // namespace cefrt::x11
