#ifndef CEF_INCLUDE_CEF_FRAME_H_
#define CEF_INCLUDE_CEF_FRAME_H_

#include "include/cef_base.h"

class CefBrowser;

// A frame of a browser: the main frame or a sub-frame. Methods may be called on any thread;
// navigation is carried out on the UI thread.
class CefFrame : public virtual CefBaseRefCounted {
 public:
  // False once the frame has gone (its document detached, or the browser closed).
  virtual bool IsValid() = 0;
  // Loads |url| in this frame, and only in this frame.
  virtual void LoadURL(const CefString& url) = 0;
  virtual bool IsMain() = 0;
  virtual CefString GetName() = 0;
  // A globally unique identifier of this frame.
  virtual CefString GetIdentifier() = 0;
  // The parent frame, or null for the main frame.
  virtual CefRefPtr<CefFrame> GetParent() = 0;
  // The address of the document the frame shows now.
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
};

#endif  // CEF_INCLUDE_CEF_FRAME_H_
