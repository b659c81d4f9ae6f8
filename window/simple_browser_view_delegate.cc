#include "window/simple_browser_view_delegate.h"

#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"
#include "window/simple_window_delegate.h"

bool SimpleBrowserViewDelegate::OnPopupBrowserViewCreated(
    CefRefPtr<CefBrowserView> browser_view, CefRefPtr<CefBrowserView> popup_browser_view,
    bool is_devtools) {
  CEF_REQUIRE_UI_THREAD();
  // DevTools or not, every popup gets a new window of its own, shown normally.
  CefWindow::CreateTopLevelWindow(
      new SimpleWindowDelegate(popup_browser_view, runtime_style_, CEF_SHOW_STATE_NORMAL));
  return true;
}
