#include "cef/browser/frame_impl.h"

#include "cef/browser/browser_impl.h"

namespace cefrt {

FrameImpl::FrameImpl(BrowserImpl* browser, bool is_main) : is_main_(is_main), browser_(browser) {}

bool FrameImpl::IsValid() {
  std::lock_guard<std::mutex> lock(mu_);
  return browser_ != nullptr;
}

void FrameImpl::LoadURL(const CefString& url) {
  CefRefPtr<BrowserImpl> browser;
  std::string frame_id;
  {
    // The browser detaches its frames before it can go, so it is alive while attached.
    std::lock_guard<std::mutex> lock(mu_);
    browser = browser_;
    frame_id = frame_id_;
  }
  const std::string target = url.ToString();
  if (!browser || target.empty()) return;
  // Exactly this frame: the engine's id of it, or of the main frame before its first commit.
  browser->services().ui.Post([browser, frame_id, target] { browser->Navigate(frame_id, target); });
}

CefString FrameImpl::GetName() {
  std::lock_guard<std::mutex> lock(mu_);
  return name_;
}

CefString FrameImpl::GetIdentifier() {
  std::lock_guard<std::mutex> lock(mu_);
  return frame_id_;
}

CefString FrameImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mu_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
  std::lock_guard<std::mutex> lock(mu_);
  return browser_;
}

void FrameImpl::SetDocument(const std::string& frame_id, const std::string& url) {
  std::lock_guard<std::mutex> lock(mu_);
  frame_id_ = frame_id;
  url_ = url;
}

void FrameImpl::Detach() {
  std::lock_guard<std::mutex> lock(mu_);
  browser_ = nullptr;
}

}  // namespace cefrt
