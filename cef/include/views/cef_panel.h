#ifndef CEF_INCLUDE_VIEWS_CEF_PANEL_H_
#define CEF_INCLUDE_VIEWS_CEF_PANEL_H_

#include <cstddef>

#include "include/views/cef_panel_delegate.h"
#include "include/views/cef_view.h"

// A view that holds other views. Call on the UI thread.
class CefPanel : public CefView {
 public:
  virtual CefRefPtr<CefWindow> AsWindow() = 0;
  // Adds |view| as the last child; a browser view added to a window gets its browser.
  virtual void AddChildView(CefRefPtr<CefView> view) = 0;
  virtual void RemoveChildView(CefRefPtr<CefView> view) = 0;
  virtual size_t GetChildViewCount() = 0;
  virtual CefRefPtr<CefView> GetChildViewAt(int index) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_PANEL_H_
