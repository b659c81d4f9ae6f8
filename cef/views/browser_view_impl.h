// A browser view: the browser's place in a Views window.
#ifndef CEF_VIEWS_BROWSER_VIEW_IMPL_H_
#define CEF_VIEWS_BROWSER_VIEW_IMPL_H_

#include <string>

#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

namespace cefrt {

class WindowImpl;

// UI thread.
class BrowserViewImpl : public CefBrowserView {
 public:
  // The style is settled here by asking the delegate once; later changes in the delegate's answer
  // have no effect.
  BrowserViewImpl(CefRefPtr<CefClient> client, std::string url,
                  CefRefPtr<CefBrowserViewDelegate> delegate);

  // CefBrowserView
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
  // Never CEF_RUNTIME_STYLE_DEFAULT, since the constructor has already replaced that value.
  cef_runtime_style_t GetRuntimeStyle() override { return runtime_style_; }

  // CefView
  CefRefPtr<CefBrowserView> AsBrowserView() override { return this; }
  CefRefPtr<CefPanel> AsPanel() override { return nullptr; }
  CefString GetTypeString() override { return "BrowserView"; }
  bool IsValid() override { return true; }
  bool IsAttached() override { return window_ != nullptr; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_.get(); }
  CefRefPtr<CefWindow> GetWindow() override;
  CefRefPtr<CefView> GetParentView() override;
  void RequestFocus() override;

  // For the window.
  CefRefPtr<CefClient> client() const { return client_; }
  const std::string& url() const { return url_; }
  CefRefPtr<CefBrowserViewDelegate> delegate() const { return delegate_; }
  // WindowImpl passes itself just before it creates the browser and null when it is destroyed. The
  // second call matters because a client may keep the view longer than the window.
  void SetWindow(WindowImpl* window) { window_ = window; }
  // Does not start or close a browser; it only changes what GetBrowser returns.
  void SetBrowser(CefRefPtr<CefBrowser> browser) { browser_ = browser; }

 private:
  const CefRefPtr<CefClient> client_;
  const std::string url_;
  const CefRefPtr<CefBrowserViewDelegate> delegate_;
  const cef_runtime_style_t runtime_style_;
  WindowImpl* window_ = nullptr;  // the window owns this view while it shows it
  CefRefPtr<CefBrowser> browser_;
  bool focus_requested_ = false;

  IMPLEMENT_REFCOUNTING(BrowserViewImpl);
};

}  // namespace cefrt

#endif  // CEF_VIEWS_BROWSER_VIEW_IMPL_H_
