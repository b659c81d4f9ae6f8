/*
 * Holds what a browser needs (client, URL, delegate and style) until a window takes the view and
 * starts the browser. CreateBrowserView only builds this holder; WindowImpl::AddChildView leads to
 * the actual creation. From then on the view passes focus requests to its window.
 */
#include "cef/views/browser_view_impl.h"

#include "cef/browser/browser_context.h"
#include "cef/browser/context_slot.h"
#include "cef/browser/page/browser_impl.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/views/window_impl.h"

namespace cefrt {

namespace {

// Views-hosted browsers default to Chrome style.
cef_runtime_style_t ResolveStyle(CefRefPtr<CefBrowserViewDelegate> delegate) {
  // Without a delegate, or when it answers DEFAULT, the result is Chrome style; another answer is
  // passed on unchanged.
  cef_runtime_style_t style =
      delegate ? delegate->GetBrowserRuntimeStyle() : CEF_RUNTIME_STYLE_DEFAULT;
  return style == CEF_RUNTIME_STYLE_DEFAULT ? CEF_RUNTIME_STYLE_CHROME : style;
}

}  // namespace

BrowserViewImpl::BrowserViewImpl(CefRefPtr<CefClient> client, std::string url,
                                 CefRefPtr<CefBrowserViewDelegate> delegate)
    : client_(client),
      url_(std::move(url)),
      delegate_(delegate),
      runtime_style_(ResolveStyle(delegate)) {}

CefRefPtr<CefWindow> BrowserViewImpl::GetWindow() {
  return window_;
}

CefRefPtr<CefView> BrowserViewImpl::GetParentView() {
  return window_;
}

void BrowserViewImpl::RequestFocus() {
  // The window does the work because it can remember the request until the browser exists.
  if (window_) window_->FocusBrowser();
}

}  // namespace cefrt

CefRefPtr<CefBrowserView> CefBrowserView::CreateBrowserView(
    CefRefPtr<CefClient> client, const CefString& url, const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info, CefRefPtr<CefRequestContext> request_context,
    CefRefPtr<CefBrowserViewDelegate> delegate) {
  std::shared_ptr<cefrt::BrowserContext> context = cefrt::ContextSlot::Get();
  // Without a running context there is no UI thread to check against, so this test must come
  // first.
  if (!context) return nullptr;
  CEFRT_REQUIRE_UI(context->ui());
  // One off-the-record context serves every browser; settings stay at the engine's defaults.
  return new cefrt::BrowserViewImpl(client, url.ToString(), delegate);
}

CefRefPtr<CefBrowserView> CefBrowserView::GetForBrowser(CefRefPtr<CefBrowser> browser) {
  auto* impl = dynamic_cast<cefrt::BrowserImpl*>(browser.get());
  // The cast yields null for a null browser as well as for another implementation, so both end
  // here.
  if (!impl || !impl->owner()) return nullptr;
  return impl->owner()->GetBrowserView();
}
