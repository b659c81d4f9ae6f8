// A frame of a browser, known by the engine's frame id.
#ifndef CEF_BROWSER_FRAME_IMPL_H_
#define CEF_BROWSER_FRAME_IMPL_H_

#include <mutex>
#include <string>

#include "include/cef_frame.h"

namespace cefrt {

class BrowserImpl;

// May be used from any thread; navigation runs on the UI thread. The browser owns its frames;
// a frame points back without owning, and the browser detaches it before it goes.
class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser, bool is_main);

  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  bool IsMain() override { return is_main_; }
  CefString GetName() override;
  CefString GetIdentifier() override;
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

  // The engine committed a document in this frame.
  void SetDocument(const std::string& frame_id, const std::string& url);
  // The browser closed or goes; the frame is no longer valid.
  void Detach();

 private:
  const bool is_main_;
  mutable std::mutex mu_;
  BrowserImpl* browser_;  // not owning; null once detached
  std::string frame_id_;
  std::string url_;
  std::string name_;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_FRAME_IMPL_H_
