#ifndef QUINTAR_WINDOW_SIMPLE_BROWSER_VIEW_DELEGATE_H_
#define QUINTAR_WINDOW_SIMPLE_BROWSER_VIEW_DELEGATE_H_

#include "include/views/cef_browser_view.h"
#include "include/views/cef_browser_view_delegate.h"

// Delegate of the main browser view and, through the default popup delegate, of every popup
// browser view: gives each popup a top-level window of its own. UI thread.
class SimpleBrowserViewDelegate : public CefBrowserViewDelegate {
 public:
  explicit SimpleBrowserViewDelegate(cef_runtime_style_t runtime_style)
      : runtime_style_(runtime_style) {}

  bool OnPopupBrowserViewCreated(CefRefPtr<CefBrowserView> browser_view,
                                 CefRefPtr<CefBrowserView> popup_browser_view,
                                 bool is_devtools) override;
  cef_runtime_style_t GetBrowserRuntimeStyle() override { return runtime_style_; }

 private:
  const cef_runtime_style_t runtime_style_;

  IMPLEMENT_REFCOUNTING(SimpleBrowserViewDelegate);
  DISALLOW_COPY_AND_ASSIGN(SimpleBrowserViewDelegate);
};

#endif  // QUINTAR_WINDOW_SIMPLE_BROWSER_VIEW_DELEGATE_H_
