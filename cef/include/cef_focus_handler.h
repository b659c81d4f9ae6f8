#ifndef CEF_INCLUDE_CEF_FOCUS_HANDLER_H_
#define CEF_INCLUDE_CEF_FOCUS_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_browser.h"

// Keyboard focus. All callbacks run on the UI thread.
class CefFocusHandler : public virtual CefBaseRefCounted {
 public:
  // Focus is leaving the browser: |next| is true for forward (Tab), false for backward.
  virtual void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) {}
  // The browser is about to take focus. Return true to refuse it.
  virtual bool OnSetFocus(CefRefPtr<CefBrowser> browser, cef_focus_source_t source) {
    return false;
  }
  // The browser got focus.
  virtual void OnGotFocus(CefRefPtr<CefBrowser> browser) {}
};

#endif  // CEF_INCLUDE_CEF_FOCUS_HANDLER_H_
