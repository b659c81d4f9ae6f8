// A frame of a browser, known by the engine's frame id, which stays the same while the frame
// lives (also when it moves into or out of a process of its own).
#ifndef CEF_BROWSER_PAGE_FRAME_IMPL_H_
#define CEF_BROWSER_PAGE_FRAME_IMPL_H_

#include <optional>
#include <string>

#include "cef/browser/targets/indexed_frame.h"
#include "cef/common/thread_annotations.h"
#include "include/cef_frame.h"

namespace cefrt {

class BrowserImpl;

// May be used from any thread; navigation runs on the UI thread. The session table's frame
// index holds the frames and the browser its main frame; a frame points back without owning,
// and is detached before the browser goes or when the engine drops the frame.
class FrameImpl : public CefFrame, public IndexedFrame {
 public:
  FrameImpl(BrowserImpl* browser, std::string frame_id, CefRefPtr<FrameImpl> parent);
  // The frame object the index holds; every one is a FrameImpl.
  static CefRefPtr<FrameImpl> Of(const CefRefPtr<IndexedFrame>& frame) {
    return static_cast<FrameImpl*>(frame.get());
  }

  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  bool IsMain() override { return !parent_; }
  CefString GetName() override;
  CefString GetIdentifier() override;
  CefRefPtr<CefFrame> GetParent() override { return parent_.get(); }
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

  // The engine dropped the frame: a sub-frame is detached, the main frame lives on with its
  // browser.
  void OnRemoved() override;

  // UI thread: the engine's news of the frame.
  void SetId(const std::string& frame_id);
  // A new document committed; its HTTP status is not known yet.
  void SetDocument(const std::string& url, const std::string& name);
  // The HTTP status the document reported.
  void SetStatus(int status);
  std::optional<int> status() const;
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
  std::optional<int> status_ GUARDED_BY(mu_);
  int load_requests_ GUARDED_BY(mu_) = 0;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_FRAME_IMPL_H_
