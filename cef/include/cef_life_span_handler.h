#ifndef CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
#define CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_values.h"

class CefClient;

// Browser life span. All callbacks run on the UI thread unless noted.
class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  // A page asks for a new window (window.open, a link with a target, ...). Return true to
  // cancel the popup, false to let it be created with |windowInfo|, |client| and |settings|,
  // which may be changed.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             const CefString& target_url, const CefString& target_frame_name,
                             cef_window_open_disposition_t target_disposition, bool user_gesture,
                             const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue>& extra_info,
                             bool* no_javascript_access) {
    return false;
  }
  // A DevTools window is about to open for |browser|; the values may be changed.
  virtual void OnBeforeDevToolsPopup(CefRefPtr<CefBrowser> browser, CefWindowInfo& windowInfo,
                                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                                     CefRefPtr<CefDictionaryValue>& extra_info,
                                     bool* use_default_window) {}
  // A new browser exists and its native window is known; it is reachable from its browser
  // view, and its first load starts after this returns.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) {}
  // The browser is closing (its page has gone). Return false to let the standard close go on:
  // the runtime closes the top-level window, then OnBeforeClose. Return true when the client
  // closes the native window itself: nothing more happens until it does, and OnBeforeClose
  // follows that close.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) { return false; }
  // Last call for a browser before it is destroyed; release every reference to it here. Only
  // for a browser that had OnAfterCreated: one that was never created gets neither.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) {}
};

#endif  // CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
