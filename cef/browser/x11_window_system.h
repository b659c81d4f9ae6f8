// The window system of a real run: the X layer's services.
#ifndef CEF_BROWSER_X11_WINDOW_SYSTEM_H_
#define CEF_BROWSER_X11_WINDOW_SYSTEM_H_

#include "cef/browser/page/window_system.h"
#include "cef/x11/x11_services.h"

namespace cefrt {

// Callbacks run on the X thread.
class X11WindowSystem : public WindowSystem {
 public:
  // Keeps a reference and no ownership, so |x11| must outlive this object.
  explicit X11WindowSystem(x11::X11Services& x11) : x11_(x11) {}

  void Watch(x11::WindowId window, x11::WindowCallbacks callbacks) override;
  // No record of watched windows is kept here, so pairing this with an earlier Watch is up to the
  // caller.
  void Unwatch(x11::WindowId window) override { x11_.Unwatch(window); }
  void Maximize(x11::WindowId window) override { x11_.Maximize(window); }
  void Minimize(x11::WindowId window) override { x11_.Minimize(window); }
  void Show(x11::WindowId window) override { x11_.Show(window); }
  void Hide(x11::WindowId window) override { x11_.Hide(window); }
  // Width and height go through as given, with no range check at this level.
  void Resize(x11::WindowId window, int width, int height) override;
  void Activate(x11::WindowId window) override { x11_.Activate(window); }
  // The bytes of |utf8| are handed on without conversion or validation.
  void SetTitle(x11::WindowId window, const std::string& utf8) override;
  void RequestClose(x11::WindowId window) override { x11_.RequestClose(window); }

 private:
  x11::X11Services& x11_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_X11_WINDOW_SYSTEM_H_
