// What the browser and views objects ask of the windowing system: a seam in front of the X
// layer, so that the browser layer runs in tests without a display.
#ifndef CEF_BROWSER_PAGE_WINDOW_SYSTEM_H_
#define CEF_BROWSER_PAGE_WINDOW_SYSTEM_H_

#include <string>

#include "cef/x11/x11_types.h"

namespace cefrt {

// Any thread; nothing waits. Callbacks run on a thread of the implementation's choosing:
// forward them to your own.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Replaces earlier callbacks for the window.
  virtual void Watch(x11::WindowId window, x11::WindowCallbacks callbacks) = 0;
  virtual void Unwatch(x11::WindowId window) = 0;

  virtual void Maximize(x11::WindowId window) = 0;
  virtual void Minimize(x11::WindowId window) = 0;
  virtual void Show(x11::WindowId window) = 0;
  virtual void Hide(x11::WindowId window) = 0;
  virtual void Resize(x11::WindowId window, int width, int height) = 0;
  virtual void Activate(x11::WindowId window) = 0;
  virtual void SetTitle(x11::WindowId window, const std::string& utf8) = 0;
  // Asks the window to close, as a window manager would.
  virtual void RequestClose(x11::WindowId window) = 0;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_WINDOW_SYSTEM_H_
