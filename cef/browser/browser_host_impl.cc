#include "cef/browser/browser_host_impl.h"

#include "cef/browser/browser_context.h"

namespace cefrt {

// The browser's state belongs to the UI thread: calls from elsewhere are posted there.
namespace {

template <typename Fn>
void OnUiThread(Fn fn) {
  BrowserContext* context = GetContext();
  if (!context) return;
  if (context->ui().RunsOnCurrentThread()) {
    fn();
  } else {
    context->ui().Post(fn);
  }
}

}  // namespace

void BrowserHostImpl::CloseBrowser(bool force_close) {
  CefRefPtr<BrowserImpl> browser = browser_;
  OnUiThread([browser, force_close] { browser->RequestClose(force_close); });
}

bool BrowserHostImpl::TryCloseBrowser() {
  return browser_->TryClose();
}

void BrowserHostImpl::SetFocus(bool focus) {
  CefRefPtr<BrowserImpl> browser = browser_;
  OnUiThread([browser, focus] { browser->SetFocus(focus); });
}

}  // namespace cefrt
