#ifndef CEF_INCLUDE_VIEWS_CEF_VIEW_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_VIEW_DELEGATE_H_

#include "include/cef_base.h"

class CefView;

// Callbacks of a view. All run on the UI thread.
class CefViewDelegate : public virtual CefBaseRefCounted {
 public:
  // The size the view would like; empty leaves it to the layout.
  virtual CefSize GetPreferredSize(CefRefPtr<CefView> view) { return CefSize(); }
  virtual CefSize GetMinimumSize(CefRefPtr<CefView> view) { return CefSize(); }
  virtual CefSize GetMaximumSize(CefRefPtr<CefView> view) { return CefSize(); }
  // The height the view needs at |width|; 0 for the preferred height.
  virtual int GetHeightForWidth(CefRefPtr<CefView> view, int width) { return 0; }
  // |view| was added to (|added|) or removed from |parent|.
  virtual void OnParentViewChanged(CefRefPtr<CefView> view, bool added, CefRefPtr<CefView> parent) {
  }
  // |child| was added to (|added|) or removed from |view|.
  virtual void OnChildViewChanged(CefRefPtr<CefView> view, bool added, CefRefPtr<CefView> child) {}
  // |view| was added to or removed from a window.
  virtual void OnWindowChanged(CefRefPtr<CefView> view, bool added) {}
  // The layout of |view| changed.
  virtual void OnLayoutChanged(CefRefPtr<CefView> view, const CefRect& new_bounds) {}
  // |view| got or lost keyboard focus.
  virtual void OnFocus(CefRefPtr<CefView> view) {}
  virtual void OnBlur(CefRefPtr<CefView> view) {}
  // The theme of |view| changed.
  virtual void OnThemeChanged(CefRefPtr<CefView> view) {}
};

#endif  // CEF_INCLUDE_VIEWS_CEF_VIEW_DELEGATE_H_
