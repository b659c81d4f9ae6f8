// The browser-process side of a browser: a thin view of BrowserImpl.
#ifndef CEF_BROWSER_PAGE_BROWSER_HOST_IMPL_H_
#define CEF_BROWSER_PAGE_BROWSER_HOST_IMPL_H_

#include "cef/browser/page/browser_impl.h"
#include "include/cef_browser.h"

namespace cefrt {

// BrowserImpl::GetHost makes a new host on each call, so state that must last belongs in
// BrowserImpl, not here.
class BrowserHostImpl : public CefBrowserHost {
 public:
  explicit BrowserHostImpl(CefRefPtr<BrowserImpl> browser) : browser_(browser) {}

  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
  void CloseBrowser(bool force_close) override;
  // UI thread only, as the answer is returned at once: true if already closing, otherwise false
  // after asking for an unforced close.
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return browser_->native_window(); }
  CefRefPtr<CefClient> GetClient() override { return browser_->client(); }
  cef_runtime_style_t GetRuntimeStyle() override { return browser_->runtime_style(); }

 private:
  // Keeps the browser object alive while a host is held, even after closing.
  const CefRefPtr<BrowserImpl> browser_;

  IMPLEMENT_REFCOUNTING(BrowserHostImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_BROWSER_HOST_IMPL_H_
