/*
 * Gives the fake browser, host and frame the methods that log a call or follow the links between
 * the three. The browser holds references to its host and main frame, which point back with a raw
 * pointer that its destructor clears.
 */
#include "cef/testing/fake_browser.h"

namespace cef_testing {

void FakeFrame::LoadURL(const CefString& url) {
  log_.Add("LoadURL");
  loaded_urls_.push_back(url.ToString());
}

// Browser 7 gives "7-main" for its main frame; once that browser has gone, the same frame answers
// "0-main".
CefString FakeFrame::GetIdentifier() {
  const int browser_id = browser_ ? browser_->GetIdentifier() : 0;
  return std::to_string(browser_id) + (is_main_ ? "-main" : "-sub");
}

CefRefPtr<CefBrowser> FakeFrame::GetBrowser() {
  return browser_;
}

CefRefPtr<CefBrowser> FakeBrowserHost::GetBrowser() {
  return browser_;
}

void FakeBrowserHost::CloseBrowser(bool force_close) {
  log_.Add(force_close ? "CloseBrowser(true)" : "CloseBrowser(false)");
}

bool FakeBrowserHost::TryCloseBrowser() {
  log_.Add("TryCloseBrowser");
  return try_close_result_;
}

void FakeBrowserHost::SetFocus(bool focus) {
  log_.Add(focus ? "SetFocus(true)" : "SetFocus(false)");
}

// Passing |this| as a raw pointer counts no reference, so the browser and its children form no
// cycle.
FakeBrowser::FakeBrowser(int identifier)
    : identifier_(identifier),
      host_(new FakeBrowserHost(this)),
      main_frame_(new FakeFrame(this, /*is_main=*/true)) {}

FakeBrowser::~FakeBrowser() {
  // A test may keep the host or frame longer than the browser; they must not point back.
  host_->browser_ = nullptr;
  main_frame_->browser_ = nullptr;
}

bool FakeBrowser::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == identifier_;
}

}  // namespace cef_testing
