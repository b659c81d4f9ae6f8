#ifndef CEF_TESTING_FAKE_VIEWS_H_
#define CEF_TESTING_FAKE_VIEWS_H_

#include <vector>

#include "cef/testing/call_log.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

namespace cef_testing {

class FakeWindow;

// A browser view whose browser is whatever the test sets. Its RequestFocus is logged as
// "BrowserView.RequestFocus" in its own log and, while it is a child of a FakeWindow, in that
// window's log too, so the order against the window's calls shows.
class FakeBrowserView : public CefBrowserView {
 public:
  FakeBrowserView() = default;
  explicit FakeBrowserView(CefRefPtr<CefBrowserViewDelegate> delegate) : delegate_(delegate) {}

  void set_browser(CefRefPtr<CefBrowser> browser) { browser_ = browser; }
  void set_runtime_style(cef_runtime_style_t style) { runtime_style_ = style; }
  CefRefPtr<CefBrowserViewDelegate> browser_view_delegate() const { return delegate_; }
  const CallLog& log() const { return log_; }

  // CefBrowserView
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
  cef_runtime_style_t GetRuntimeStyle() override { return runtime_style_; }

  // CefView
  CefRefPtr<CefBrowserView> AsBrowserView() override { return this; }
  CefRefPtr<CefPanel> AsPanel() override { return nullptr; }
  CefString GetTypeString() override { return "BrowserView"; }
  bool IsValid() override { return true; }
  bool IsAttached() override { return window_ != nullptr; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_.get(); }
  CefRefPtr<CefWindow> GetWindow() override;
  CefRefPtr<CefView> GetParentView() override;
  void RequestFocus() override;

 private:
  friend class FakeWindow;

  CefRefPtr<CefBrowserViewDelegate> delegate_;
  CefRefPtr<CefBrowser> browser_;
  cef_runtime_style_t runtime_style_ = CEF_RUNTIME_STYLE_CHROME;
  FakeWindow* window_ = nullptr;  // the window holds the reference, not the view
  CallLog log_;

  IMPLEMENT_REFCOUNTING(FakeBrowserView);
};

// A top-level window that logs its calls by name ("Maximize", "AddChildView", "Show", ...)
// in one ordered log and keeps the views added to it. Close asks the delegate's CanClose
// and, when allowed, ends the window as the runtime does: OnWindowClosing, then
// OnWindowDestroyed, then the children and the delegate are let go.
class FakeWindow : public CefWindow {
 public:
  explicit FakeWindow(CefRefPtr<CefWindowDelegate> delegate) : delegate_(delegate) {}
  ~FakeWindow() override;

  CefRefPtr<CefWindowDelegate> window_delegate() const { return delegate_; }
  const std::vector<CefRefPtr<CefView>>& children() const { return children_; }
  const CallLog& log() const { return log_; }
  CallLog& mutable_log() { return log_; }
  void set_window_handle(CefWindowHandle handle) { window_handle_ = handle; }

  // CefWindow
  void Show() override;
  void Hide() override;
  void Close() override;
  bool IsClosed() override { return closed_; }
  void Activate() override { log_.Add("Activate"); }
  void SetTitle(const CefString& title) override;
  CefString GetTitle() override { return title_; }
  void Maximize() override;
  void Minimize() override;
  void Restore() override;
  bool IsMaximized() override { return maximized_; }
  bool IsMinimized() override { return minimized_; }
  CefWindowHandle GetWindowHandle() override { return window_handle_; }

  // CefPanel
  CefRefPtr<CefWindow> AsWindow() override { return this; }
  void AddChildView(CefRefPtr<CefView> view) override;
  void RemoveChildView(CefRefPtr<CefView> view) override;
  size_t GetChildViewCount() override { return children_.size(); }
  CefRefPtr<CefView> GetChildViewAt(int index) override;

  // CefView
  CefRefPtr<CefBrowserView> AsBrowserView() override { return nullptr; }
  CefRefPtr<CefPanel> AsPanel() override { return this; }
  CefString GetTypeString() override { return "Window"; }
  bool IsValid() override { return !closed_; }
  bool IsAttached() override { return false; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_.get(); }
  CefRefPtr<CefWindow> GetWindow() override { return this; }
  CefRefPtr<CefView> GetParentView() override { return nullptr; }
  void RequestFocus() override { log_.Add("RequestFocus"); }

 private:
  void DetachChildren();

  CefRefPtr<CefWindowDelegate> delegate_;
  std::vector<CefRefPtr<CefView>> children_;
  CefString title_;
  bool closed_ = false;
  bool maximized_ = false;
  bool minimized_ = false;
  CefWindowHandle window_handle_ = kNullWindowHandle;
  CallLog log_;

  IMPLEMENT_REFCOUNTING(FakeWindow);
};

}  // namespace cef_testing

#endif  // CEF_TESTING_FAKE_VIEWS_H_
