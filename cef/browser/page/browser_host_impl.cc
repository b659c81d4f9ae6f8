#include "cef/browser/page/browser_host_impl.h"

#include "cef/browser/threads/thread_check.h"

namespace cefrt {

namespace {

// The browser's state belongs to the UI thread: calls from elsewhere are posted there.
template <typename Fn>
void OnUiThread(BrowserImpl& browser, Fn fn) {
  TaskLoop& ui = browser.services().ui;
  if (ui.RunsOnCurrentThread()) {
    fn();
  } else {
    ui.Post(fn);
  }
}

}  // namespace

void BrowserHostImpl::CloseBrowser(bool force_close) {
  CefRefPtr<BrowserImpl> browser = browser_;
  OnUiThread(*browser_, [browser, force_close] { browser->RequestClose(force_close); });
}

bool BrowserHostImpl::TryCloseBrowser() {
  CEFRT_REQUIRE_UI(browser_->services().ui);
  return browser_->TryClose();
}

void BrowserHostImpl::SetFocus(bool focus) {
  CefRefPtr<BrowserImpl> browser = browser_;
  OnUiThread(*browser_, [browser, focus] { browser->SetFocus(focus); });
}

}  // namespace cefrt
