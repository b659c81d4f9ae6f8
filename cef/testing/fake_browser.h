#ifndef CEF_TESTING_FAKE_BROWSER_H_
#define CEF_TESTING_FAKE_BROWSER_H_

#include <string>
#include <vector>

#include "cef/testing/call_log.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_frame.h"

namespace cef_testing {

class FakeBrowser;

// A frame that records what is asked of it and answers what the test set.
class FakeFrame : public CefFrame {
 public:
  // |browser| is not owned: a browser owns its frames, not the other way round.
  FakeFrame(FakeBrowser* browser, bool is_main) : browser_(browser), is_main_(is_main) {}

  void set_url(const CefString& url) { url_ = url; }
  void set_valid(bool valid) { valid_ = valid; }
  const std::vector<std::string>& loaded_urls() const { return loaded_urls_; }
  const CallLog& log() const { return log_; }

  bool IsValid() override { return valid_; }
  void LoadURL(const CefString& url) override;
  bool IsMain() override { return is_main_; }
  CefString GetName() override { return CefString(); }
  CefString GetIdentifier() override;
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;

 private:
  friend class FakeBrowser;

  FakeBrowser* browser_;
  const bool is_main_;
  bool valid_ = true;
  CefString url_;
  std::vector<std::string> loaded_urls_;
  CallLog log_;

  IMPLEMENT_REFCOUNTING(FakeFrame);
};

// The host side of a FakeBrowser. Calls are logged as "CloseBrowser(true)",
// "CloseBrowser(false)", "TryCloseBrowser", "SetFocus(true)" and "SetFocus(false)".
class FakeBrowserHost : public CefBrowserHost {
 public:
  explicit FakeBrowserHost(FakeBrowser* browser) : browser_(browser) {}

  void set_runtime_style(cef_runtime_style_t style) { runtime_style_ = style; }
  void set_window_handle(CefWindowHandle handle) { window_handle_ = handle; }
  // What every following TryCloseBrowser returns.
  void set_try_close_result(bool result) { try_close_result_ = result; }
  void set_client(CefRefPtr<CefClient> client) { client_ = client; }
  const CallLog& log() const { return log_; }

  CefRefPtr<CefBrowser> GetBrowser() override;
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return window_handle_; }
  CefRefPtr<CefClient> GetClient() override { return client_; }
  cef_runtime_style_t GetRuntimeStyle() override { return runtime_style_; }

 private:
  friend class FakeBrowser;

  FakeBrowser* browser_;
  cef_runtime_style_t runtime_style_ = CEF_RUNTIME_STYLE_ALLOY;
  CefWindowHandle window_handle_ = kNullWindowHandle;
  bool try_close_result_ = true;
  CefRefPtr<CefClient> client_;
  CallLog log_;

  IMPLEMENT_REFCOUNTING(FakeBrowserHost);
};

// A browser known by its identifier: IsSame compares identifiers, as two objects may stand
// for one browser. Owns its host and main frame.
class FakeBrowser : public CefBrowser {
 public:
  explicit FakeBrowser(int identifier);
  ~FakeBrowser() override;

  CefRefPtr<FakeBrowserHost> host() const { return host_; }
  CefRefPtr<FakeFrame> main_frame() const { return main_frame_; }
  void set_valid(bool valid) { valid_ = valid; }
  void set_popup(bool popup) { popup_ = popup; }
  const CallLog& log() const { return log_; }

  bool IsValid() override { return valid_; }
  CefRefPtr<CefBrowserHost> GetHost() override { return host_.get(); }
  bool IsLoading() override { return false; }
  void Reload() override { log_.Add("Reload"); }
  void StopLoad() override { log_.Add("StopLoad"); }
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return popup_; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_.get(); }

 private:
  const int identifier_;
  bool valid_ = true;
  bool popup_ = false;
  CefRefPtr<FakeBrowserHost> host_;
  CefRefPtr<FakeFrame> main_frame_;
  CallLog log_;

  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

}  // namespace cef_testing

#endif  // CEF_TESTING_FAKE_BROWSER_H_
