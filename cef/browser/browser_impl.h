// A browser: one page target of the engine, with its window and frames.
#ifndef CEF_BROWSER_BROWSER_IMPL_H_
#define CEF_BROWSER_BROWSER_IMPL_H_

#include <atomic>
#include <optional>
#include <string>

#include "cef/browser/browser_owner.h"
#include "cef/devtools/session.h"
#include "cef/x11/x11_types.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace cefrt {

class BrowserContext;
class FrameImpl;

// State lives on the UI thread; the immutable parts (identifier, client, style) are read from
// any thread.
class BrowserImpl : public CefBrowser {
 public:
  BrowserImpl(BrowserContext* context, int identifier, CefRefPtr<CefClient> client,
              cef_runtime_style_t runtime_style, std::string start_url, bool is_popup,
              BrowserOwner* owner);
  ~BrowserImpl() override;

  // CefBrowser
  bool IsValid() override { return !closed_.load(); }
  CefRefPtr<CefBrowserHost> GetHost() override;
  bool IsLoading() override { return loading_.load(); }
  void Reload() override;
  void StopLoad() override;
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return is_popup_; }
  bool HasDocument() override { return has_document_.load(); }
  CefRefPtr<CefFrame> GetMainFrame() override;

  // For the host and the context; UI thread.
  CefRefPtr<CefClient> client() const { return client_; }
  cef_runtime_style_t runtime_style() const { return runtime_style_; }
  const std::string& start_url() const { return start_url_; }
  BrowserOwner* owner() const { return owner_; }
  x11::WindowId native_window() const { return native_window_.load(); }
  const std::string& target_id() const { return target_id_; }
  bool attached() const { return session_.has_value(); }
  const std::string& session_id() const { return session_->id(); }
  bool closing() const { return engine_closed_; }

  // The engine's page target was attached as |session|.
  void AttachTarget(devtools::Session session, std::string target_id);
  // The engine's top-level window for this browser appeared.
  void SetNativeWindow(x11::WindowId window);
  // When both the target and the window are known: OnAfterCreated, once.
  void MaybeFinishCreation();

  // The main frame committed a document at |url|.
  void OnMainFrameNavigated(const std::string& frame_id, const std::string& url);
  void OnLoadingChanged(bool loading);

  // Navigates the frame |frame_id| (the main frame when empty) to |url|.
  void Navigate(const std::string& frame_id, const std::string& url);
  // Host operations.
  void RequestClose(bool force);
  bool TryClose();
  void SetFocus(bool focus);
  void OnNativeFocus();

  // The engine closed the page or its window, or ended: runs DoClose and OnBeforeClose.
  void OnEngineClosed();
  // At shutdown: lets go of the frames, which hold the browser.
  void DropFrames();

 private:
  void EnsureDoClose();

  BrowserContext* const context_;
  const int identifier_;
  const CefRefPtr<CefClient> client_;
  const cef_runtime_style_t runtime_style_;
  const std::string start_url_;
  const bool is_popup_;
  BrowserOwner* owner_;  // cleared once destroyed

  std::optional<devtools::Session> session_;
  std::string target_id_;
  CefRefPtr<FrameImpl> main_frame_;
  std::atomic<x11::WindowId> native_window_{0};
  std::atomic<bool> loading_{false};
  std::atomic<bool> has_document_{false};
  std::atomic<bool> closed_{false};
  bool created_ = false;
  bool close_requested_ = false;
  bool engine_closed_ = false;
  bool do_close_called_ = false;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_BROWSER_IMPL_H_
