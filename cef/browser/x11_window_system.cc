/*
 * Passes each window request straight to the X services object that the class holds by reference;
 * the callbacks are moved along, not copied.
 */
#include "cef/browser/x11_window_system.h"

#include <utility>

namespace cefrt {

void X11WindowSystem::Watch(x11::WindowId window, x11::WindowCallbacks callbacks) {
  x11_.Watch(window, std::move(callbacks));
}

void X11WindowSystem::Resize(x11::WindowId window, int width, int height) {
  x11_.Resize(window, width, height);
}

void X11WindowSystem::SetTitle(x11::WindowId window, const std::string& utf8) {
  x11_.SetTitle(window, utf8);
}

}  // namespace cefrt
