#ifndef CEF_INCLUDE_CEF_REQUEST_HANDLER_H_
#define CEF_INCLUDE_CEF_REQUEST_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_unresponsive_process_callback.h"

// Browser requests. Callbacks run on the UI thread unless noted.
class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  // A frame is about to navigate. Return true to cancel the navigation.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) {
    return false;
  }
  // A navigation that would open in another tab or window. Return true to cancel it.
  virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                const CefString& target_url,
                                cef_window_open_disposition_t target_disposition,
                                bool user_gesture) {
    return false;
  }
  // Called on the IO thread for every request, before it starts: return the handler for its
  // resource callbacks, or null for none. |request| is read-only here. |browser| and |frame|
  // are null where no page's frame made the request (a service worker's own). Set
  // |disable_default_handling| to stop the request from being handled at all: it is cancelled.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
      bool is_navigation, bool is_download, const CefString& request_initiator,
      bool& disable_default_handling) {
    return nullptr;
  }
  // The browser's renderer has not responded for at least 15 seconds. Return false for the
  // default, an indefinite wait. Return true to answer through |callback|, now or later:
  // Wait asks again after another full wait, Terminate ends the renderer; an answer never
  // given is an indefinite wait. OnRenderProcessResponsive follows if the renderer responds
  // again after this call.
  virtual bool OnRenderProcessUnresponsive(CefRefPtr<CefBrowser> browser,
                                           CefRefPtr<CefUnresponsiveProcessCallback> callback) {
    return false;
  }
  // The renderer that OnRenderProcessUnresponsive named responds again.
  virtual void OnRenderProcessResponsive(CefRefPtr<CefBrowser> browser) {}
  // The browser's renderer process ended unexpectedly: |status| says how, |error_code| is its
  // exit code or the signal that ended it, |error_string| describes it.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                         cef_termination_status_t status, int error_code,
                                         const CefString& error_string) {}
  // The main frame's new document is available for scripting.
  virtual void OnDocumentAvailableInMainFrame(CefRefPtr<CefBrowser> browser) {}
};

#endif  // CEF_INCLUDE_CEF_REQUEST_HANDLER_H_
