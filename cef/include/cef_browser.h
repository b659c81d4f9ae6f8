#ifndef CEF_INCLUDE_CEF_BROWSER_H_
#define CEF_INCLUDE_CEF_BROWSER_H_

#include "include/cef_base.h"
#include "include/cef_frame.h"
#include "include/internal/cef_types.h"

class CefBrowserHost;
class CefClient;

// A browser: one page with its frames. Methods may be called on any thread unless noted.
class CefBrowser : public virtual CefBaseRefCounted {
 public:
  // False once the browser has closed.
  virtual bool IsValid() = 0;
  // The host; only valid in the browser process.
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void StopLoad() = 0;
  // A process-unique, positive identifier.
  virtual int GetIdentifier() = 0;
  // True when |that| is this same browser (whatever object represents it).
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual bool IsPopup() = 0;
  virtual bool HasDocument() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
};

// The browser-process side of a browser. Call on the UI thread unless noted.
class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Asks the browser to close. With |force_close| false the page may still keep itself open
  // (beforeunload); either way DoClose and OnBeforeClose follow once it closes.
  virtual void CloseBrowser(bool force_close) = 0;
  // The close handshake for a window's close button: returns false when the close has begun
  // and will finish later, true when the window may close now (the browser is closing or
  // closed and DoClose has run).
  virtual bool TryCloseBrowser() = 0;
  // Gives the browser keyboard focus (true) or takes it away (false).
  virtual void SetFocus(bool focus) = 0;
  // The native window of this browser (an X11 window id on Linux); set before OnAfterCreated.
  virtual CefWindowHandle GetWindowHandle() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
  // The runtime style the browser was created with (never CEF_RUNTIME_STYLE_DEFAULT).
  virtual cef_runtime_style_t GetRuntimeStyle() = 0;
};

#endif  // CEF_INCLUDE_CEF_BROWSER_H_
