// A top-level Views window: the engine's chrome-less window for one browser.
#ifndef CEF_VIEWS_WINDOW_IMPL_H_
#define CEF_VIEWS_WINDOW_IMPL_H_

#include <string>
#include <vector>

#include "cef/browser/page/browser_owner.h"
#include "include/views/cef_window.h"

namespace cefrt {

class BrowserContext;
class BrowserImpl;
class BrowserViewImpl;

// UI thread. Requests made before the engine's window exists are kept and carried out when it
// appears; the window's state here is what was last asked for. The window lives until its
// browser has let go of it: a close before the browser exists waits for the browser.
class WindowImpl : public CefWindow, public BrowserOwner {
 public:
  WindowImpl(BrowserContext& context, CefRefPtr<CefWindowDelegate> delegate);
  ~WindowImpl() override;

  // CefWindow
  void Show() override;
  void Hide() override;
  void Close() override;
  bool IsClosed() override { return closed_; }
  void Activate() override;
  void SetTitle(const CefString& title) override;
  CefString GetTitle() override { return title_; }
  void Maximize() override;
  void Minimize() override;
  void Restore() override;
  bool IsMaximized() override { return state_ == CEF_SHOW_STATE_MAXIMIZED; }
  bool IsMinimized() override { return state_ == CEF_SHOW_STATE_MINIMIZED; }
  CefWindowHandle GetWindowHandle() override { return native_window_; }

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
  void RequestFocus() override;

  // BrowserOwner
  void OnNativeWindowFound(x11::WindowId window) override;
  void OnBrowserAvailable(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserClosing(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  CefRefPtr<CefBrowserView> GetBrowserView() override;

  // The state the window takes when shown, unless a call below changes it first.
  void SetInitialShowState(cef_show_state_t state) { state_ = state; }

  // Called by the browser view: give its browser keyboard focus.
  void FocusBrowser();

 private:
  void CreateBrowserFor(BrowserViewImpl* view);
  void ApplyState();
  void Destroy();

  BrowserContext& context_;
  CefRefPtr<CefWindowDelegate> delegate_;
  std::vector<CefRefPtr<CefView>> children_;
  CefRefPtr<BrowserViewImpl> browser_view_;
  // From creation until the browser is destroyed, created or not.
  CefRefPtr<BrowserImpl> browser_;
  x11::WindowId native_window_ = 0;
  CefSize preferred_size_;
  std::string title_;
  bool title_set_ = false;
  bool shown_ = false;
  bool focus_requested_ = false;
  bool closed_ = false;
  bool closing_ = false;
  cef_show_state_t state_ = CEF_SHOW_STATE_NORMAL;

  IMPLEMENT_REFCOUNTING(WindowImpl);
};

}  // namespace cefrt

#endif  // CEF_VIEWS_WINDOW_IMPL_H_
