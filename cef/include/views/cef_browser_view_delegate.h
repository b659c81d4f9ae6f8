#ifndef CEF_INCLUDE_VIEWS_CEF_BROWSER_VIEW_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_BROWSER_VIEW_DELEGATE_H_

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/views/cef_view_delegate.h"

class CefBrowserView;

// Callbacks of a browser view. All run on the UI thread.
class CefBrowserViewDelegate : public CefViewDelegate {
 public:
  // The browser of |browser_view| was created.
  virtual void OnBrowserCreated(CefRefPtr<CefBrowserView> browser_view,
                                CefRefPtr<CefBrowser> browser) {}
  // The browser of |browser_view| is being destroyed.
  virtual void OnBrowserDestroyed(CefRefPtr<CefBrowserView> browser_view,
                                  CefRefPtr<CefBrowser> browser) {}
  // The delegate for a popup's browser view; by default this same delegate.
  virtual CefRefPtr<CefBrowserViewDelegate> GetDelegateForPopupBrowserView(
      CefRefPtr<CefBrowserView> browser_view, const CefBrowserSettings& settings,
      CefRefPtr<CefClient> client, bool is_devtools) {
    return this;
  }
  // A popup's browser view exists. Return true after giving it a window of its own, false to
  // let the runtime make a default one.
  virtual bool OnPopupBrowserViewCreated(CefRefPtr<CefBrowserView> browser_view,
                                         CefRefPtr<CefBrowserView> popup_browser_view,
                                         bool is_devtools) {
    return false;
  }
  virtual cef_chrome_toolbar_type_t GetChromeToolbarType(CefRefPtr<CefBrowserView> browser_view) {
    return CEF_CTT_NONE;
  }
  virtual bool UseFramelessWindowForPictureInPicture(CefRefPtr<CefBrowserView> browser_view) {
    return true;
  }
  // A back/forward gesture. Return true when handled here.
  virtual bool OnGestureCommand(CefRefPtr<CefBrowserView> browser_view,
                                cef_gesture_command_t gesture_command) {
    return false;
  }
  // The runtime style of the browser (asked once, when it is created).
  virtual cef_runtime_style_t GetBrowserRuntimeStyle() { return CEF_RUNTIME_STYLE_DEFAULT; }
};

#endif  // CEF_INCLUDE_VIEWS_CEF_BROWSER_VIEW_DELEGATE_H_
