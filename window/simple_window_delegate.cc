#include "window/simple_window_delegate.h"

#include "include/wrapper/cef_helpers.h"

namespace {

bool IsShown(cef_show_state_t state) {
  return state != CEF_SHOW_STATE_HIDDEN;
}

bool TakesFocus(cef_show_state_t state) {
  return state != CEF_SHOW_STATE_MINIMIZED && state != CEF_SHOW_STATE_HIDDEN;
}

}  // namespace

void SimpleWindowDelegate::OnWindowCreated(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  window->Maximize();
  // A delegate whose browser view is already gone frames an empty window.
  if (browser_view_) {
    window->AddChildView(browser_view_);
  }
  if (IsShown(initial_show_state_)) {
    window->Show();
  }
  if (TakesFocus(initial_show_state_)) {
    // Maximize again now that the window is mapped, then give the browser the keyboard.
    window->Maximize();
    if (browser_view_) {
      browser_view_->RequestFocus();
    }
  }
}

bool SimpleWindowDelegate::CanClose(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  // The browser's close handshake decides; without a browser the window may go.
  CefRefPtr<CefBrowser> browser = browser_view_ ? browser_view_->GetBrowser() : nullptr;
  if (browser) {
    return browser->GetHost()->TryCloseBrowser();
  }
  return true;
}
