// What the browser layer needs from whoever shows a browser (the Views window).
#ifndef CEF_BROWSER_PAGE_BROWSER_OWNER_H_
#define CEF_BROWSER_PAGE_BROWSER_OWNER_H_

#include "cef/x11/x11_types.h"
#include "include/cef_browser.h"
#include "include/views/cef_browser_view.h"

namespace cefrt {

// All calls on the UI thread, in this order for one browser: OnNativeWindowFound,
// OnBrowserAvailable, (the client's OnAfterCreated), OnBrowserCreated, then OnBrowserClosing
// and OnBrowserDestroyed. A browser that was never created gets only OnBrowserDestroyed (and
// perhaps OnNativeWindowFound); one whose client closes the window itself skips
// OnBrowserClosing.
class BrowserOwner {
 public:
  virtual ~BrowserOwner() = default;

  // The engine's top-level window for the browser appeared.
  virtual void OnNativeWindowFound(x11::WindowId window) = 0;
  // The browser exists; the client's OnAfterCreated comes next and may ask the view for it.
  virtual void OnBrowserAvailable(CefRefPtr<CefBrowser> browser) = 0;
  // The client has had OnAfterCreated.
  virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
  // The engine is closing the browser: the close can no longer be stopped.
  virtual void OnBrowserClosing(CefRefPtr<CefBrowser> browser) = 0;
  // The client has had OnBeforeClose; the browser is gone.
  virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) = 0;

  // The browser view that hosts the browser.
  virtual CefRefPtr<CefBrowserView> GetBrowserView() = 0;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_BROWSER_OWNER_H_
