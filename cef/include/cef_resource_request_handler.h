#ifndef CEF_INCLUDE_CEF_RESOURCE_REQUEST_HANDLER_H_
#define CEF_INCLUDE_CEF_RESOURCE_REQUEST_HANDLER_H_

#include <cstdint>

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

// One resource request. All callbacks run on the IO thread, one at a time. |browser| and
// |frame| may be null for requests that no page made (service workers, for one).
class CefResourceRequestHandler : public virtual CefBaseRefCounted {
 public:
  // Called on the IO thread before a request is sent. Return RV_CONTINUE to send it now,
  // RV_CANCEL to cancel it (it fails with ERR_ABORTED), or RV_CONTINUE_ASYNC and call
  // |callback| later, from any thread (Continue sends it, Cancel cancels it; a callback released
  // unanswered cancels). |request| may be modified until then: its header map as written back
  // replaces the request's headers.
  virtual cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser,
                                                  CefRefPtr<CefFrame> frame,
                                                  CefRefPtr<CefRequest> request,
                                                  CefRefPtr<CefCallback> callback) {
    return RV_CONTINUE;
  }
  // The server redirected the request; |new_url| may be changed.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                                  CefString& new_url) {}
  // Called on the IO thread when the response headers arrived; |response| is read-only. Return
  // false to go on with the response. True asks to send the request again with what this
  // callback changed in |request|: this runtime cannot (the engine does not send a paused
  // request twice), so the response goes on and the first such answer is said on stderr.
  virtual bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response) {
    return false;
  }
  // The request finished, failed or was cancelled.
  virtual void OnResourceLoadComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefRequest> request,
                                      CefRefPtr<CefResponse> response,
                                      cef_urlrequest_status_t status,
                                      int64_t received_content_length) {}
  // A request for an unknown scheme; set |allow_os_execution| to hand it to the system.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request, bool& allow_os_execution) {}
};

#endif  // CEF_INCLUDE_CEF_RESOURCE_REQUEST_HANDLER_H_
