#include "cef/browser/frame_impl.h"

#include "cef/browser/browser_context.h"
#include "cef/browser/browser_impl.h"

namespace cefrt {

FrameImpl::FrameImpl(CefRefPtr<BrowserImpl> browser, bool is_main)
    : is_main_(is_main), browser_(browser) {}

bool FrameImpl::IsValid() {
  std::lock_guard<std::mutex> lock(mu_);
  return browser_ != nullptr;
}

void FrameImpl::LoadURL(const CefString& url) {
  BrowserContext* context = GetContext();
  if (!context) return;
  CefRefPtr<FrameImpl> self(this);
  const std::string target = url.ToString();
  // Exactly this frame: the engine's id of it, or of the main frame before its first commit.
  context->ui().Post([self, target] {
    CefRefPtr<BrowserImpl> browser;
    std::string frame_id;
    {
      std::lock_guard<std::mutex> lock(self->mu_);
      browser = self->browser_;
      frame_id = self->frame_id_;
    }
    if (browser && !target.empty()) browser->Navigate(frame_id, target);
  });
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
  CefRefPtr<BrowserImpl> released;
  std::lock_guard<std::mutex> lock(mu_);
  released.swap(browser_);
}

}  // namespace cefrt
