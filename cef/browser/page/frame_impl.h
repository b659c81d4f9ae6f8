// A frame of a browser, known by the engine's frame id, which stays the same while the frame
// lives (also when it moves into or out of a process of its own).
#ifndef CEF_BROWSER_PAGE_FRAME_IMPL_H_
#define CEF_BROWSER_PAGE_FRAME_IMPL_H_

#include <string>

#include "cef/common/thread_annotations.h"
#include "include/cef_frame.h"

namespace cefrt {

class BrowserImpl;

// May be used from any thread; navigation runs on the UI thread. The browser's frame table
// owns its frames; a frame points back without owning, and is detached before the browser
// goes or when the engine drops the frame.
class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser, std::string frame_id, CefRefPtr<FrameImpl> parent);

  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  bool IsMain() override { return !parent_; }
  CefString GetName() override;
  CefString GetIdentifier() override;
  CefRefPtr<CefFrame> GetParent() override { return parent_.get(); }
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

  // UI thread: the engine's news of the frame.
  void SetId(const std::string& frame_id);
  void SetDocument(const std::string& url, const std::string& name);
  // The session whose target holds the frame now.
  void SetSession(const std::string& session_id);
  std::string session_id() const;
  std::string id() const;
  std::string url() const;
  const CefRefPtr<FrameImpl>& parent() const { return parent_; }
  // How many loads a client asked of this frame; read on the UI thread to see whether a
  // callback loaded something into it.
  int load_requests() const;
  // The browser closed or the frame went; no longer valid.
  void Detach();

 private:
  const CefRefPtr<FrameImpl> parent_;  // null for the main frame
  mutable Mutex mu_;
  BrowserImpl* browser_ GUARDED_BY(mu_);  // not owning; null once detached
  std::string frame_id_ GUARDED_BY(mu_);
  std::string url_ GUARDED_BY(mu_);
  std::string name_ GUARDED_BY(mu_);
  std::string session_id_ GUARDED_BY(mu_);
  int load_requests_ GUARDED_BY(mu_) = 0;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_FRAME_IMPL_H_
