/*
 * Holds one frame's state behind its own lock, so client threads can read it while the UI thread
 * changes it. Getters return copies, which stay valid after the lock is released. Loads are passed
 * to the UI thread as tasks, and after Detach the frame still answers with its last URL and name
 * but starts no more loads.
 */
#include "cef/browser/page/frame_impl.h"

#include <utility>

#include "cef/browser/page/browser_impl.h"

namespace cefrt {

FrameImpl::FrameImpl(BrowserImpl* browser, std::string frame_id, CefRefPtr<FrameImpl> parent)
    : parent_(std::move(parent)), browser_(browser), frame_id_(std::move(frame_id)) {}

bool FrameImpl::IsValid() {
  MutexLock lock(mu_);
  return browser_ != nullptr;
}

void FrameImpl::LoadURL(const CefString& url) {
  CefRefPtr<BrowserImpl> browser;
  CefRefPtr<FrameImpl> self(this);
  const std::string target = url.ToString();
  {
    // The browser detaches its frames before it can go, so it is alive while attached.
    MutexLock lock(mu_);
    browser = browser_;
    if (!browser || target.empty()) return;
    // Counted when asked, not when the load runs: a callback that calls LoadURL moves the count
    // from 2 to 3 at once, though the navigation is still queued. An empty URL or a detached frame
    // is not counted.
    ++load_requests_;
  }
  // Exactly this frame, in the session that holds it when the load runs.
  browser->services().ui.Post([browser, self, target] { browser->NavigateFrame(self, target); });
}

CefString FrameImpl::GetName() {
  MutexLock lock(mu_);
  return name_;
}

CefString FrameImpl::GetIdentifier() {
  MutexLock lock(mu_);
  return frame_id_;
}

CefString FrameImpl::GetURL() {
  MutexLock lock(mu_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
  MutexLock lock(mu_);
  return browser_;
}

void FrameImpl::SetId(const std::string& frame_id) {
  MutexLock lock(mu_);
  frame_id_ = frame_id;
}

void FrameImpl::SetDocument(const std::string& url, const std::string& name) {
  MutexLock lock(mu_);
  url_ = url;
  name_ = name;
  // The old status belongs to the old document; empty means not reported yet.
  status_.reset();
}

void FrameImpl::SetStatus(int status) {
  MutexLock lock(mu_);
  status_ = status;
}

std::optional<int> FrameImpl::status() const {
  MutexLock lock(mu_);
  return status_;
}

std::string FrameImpl::id() const {
  MutexLock lock(mu_);
  return frame_id_;
}

std::string FrameImpl::url() const {
  MutexLock lock(mu_);
  return url_;
}

int FrameImpl::load_requests() const {
  MutexLock lock(mu_);
  return load_requests_;
}

void FrameImpl::OnRemoved() {
  if (!IsMain()) Detach();
}

void FrameImpl::Detach() {
  MutexLock lock(mu_);
  browser_ = nullptr;
}

}  // namespace cefrt
