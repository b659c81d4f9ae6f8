#ifndef CEF_INCLUDE_VIEWS_CEF_VIEW_H_
#define CEF_INCLUDE_VIEWS_CEF_VIEW_H_

#include "include/cef_base.h"
#include "include/views/cef_view_delegate.h"

class CefBrowserView;
class CefPanel;
class CefWindow;

// A view in a Views window. Call on the UI thread.
class CefView : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowserView> AsBrowserView() = 0;
  virtual CefRefPtr<CefPanel> AsPanel() = 0;
  // "BrowserView", "Panel" or "Window".
  virtual CefString GetTypeString() = 0;
  // False once the view's native part has gone.
  virtual bool IsValid() = 0;
  // True while the view is in a window or panel.
  virtual bool IsAttached() = 0;
  virtual CefRefPtr<CefViewDelegate> GetDelegate() = 0;
  // The window the view is in, or null.
  virtual CefRefPtr<CefWindow> GetWindow() = 0;
  virtual CefRefPtr<CefView> GetParentView() = 0;
  // Gives the view keyboard focus.
  virtual void RequestFocus() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_VIEW_H_
