#include "cef/views/window_impl.h"

#include "cef/browser/browser_context.h"
#include "cef/browser/browser_impl.h"
#include "cef/views/browser_view_impl.h"

namespace cefrt {

WindowImpl::WindowImpl(CefRefPtr<CefWindowDelegate> delegate) : delegate_(delegate) {}

WindowImpl::~WindowImpl() = default;

void WindowImpl::Show() {
  shown_ = true;
  if (native_window_) GetContext()->x11().Show(native_window_);
}

void WindowImpl::Hide() {
  shown_ = false;
  if (native_window_) GetContext()->x11().Hide(native_window_);
}

void WindowImpl::Close() {
  if (closed_ || closing_) return;
  if (delegate_ && !delegate_->CanClose(this)) return;  // the browser's handshake goes on
  CefRefPtr<CefBrowser> browser = browser_view_ ? browser_view_->GetBrowser() : nullptr;
  if (browser && browser->IsValid()) {
    browser->GetHost()->CloseBrowser(true);  // the close sequence follows from the engine
  } else {
    Destroy();
  }
}

void WindowImpl::Activate() {
  if (native_window_) GetContext()->x11().Activate(native_window_);
}

void WindowImpl::SetTitle(const CefString& title) {
  title_ = title.ToString();
  title_set_ = true;
  if (native_window_) GetContext()->x11().SetTitle(native_window_, title_);
}

void WindowImpl::Maximize() {
  state_ = CEF_SHOW_STATE_MAXIMIZED;
  if (native_window_) GetContext()->x11().Maximize(native_window_);
}

void WindowImpl::Minimize() {
  state_ = CEF_SHOW_STATE_MINIMIZED;
  if (native_window_) GetContext()->x11().Minimize(native_window_);
}

void WindowImpl::Restore() {
  state_ = CEF_SHOW_STATE_NORMAL;
  if (native_window_) GetContext()->x11().Show(native_window_);
}

void WindowImpl::AddChildView(CefRefPtr<CefView> view) {
  if (!view || closed_) return;
  children_.push_back(view);
  auto* browser_view = static_cast<BrowserViewImpl*>(view->AsBrowserView().get());
  if (browser_view && !browser_view_) CreateBrowserFor(browser_view);
}

void WindowImpl::RemoveChildView(CefRefPtr<CefView> view) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == view.get()) {
      children_.erase(it);
      return;
    }
  }
}

CefRefPtr<CefView> WindowImpl::GetChildViewAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) return nullptr;
  return children_[index];
}

void WindowImpl::RequestFocus() {
  FocusBrowser();
}

void WindowImpl::CreateBrowserFor(BrowserViewImpl* view) {
  browser_view_ = view;
  view->SetWindow(this);

  BrowserCreateParams params;
  params.client = view->client();
  params.url = view->url();
  params.runtime_style = view->GetRuntimeStyle();
  if (delegate_) preferred_size_ = delegate_->GetPreferredSize(this);
  GetContext()->CreateBrowser(params, this);
}

void WindowImpl::FocusBrowser() {
  focus_requested_ = true;
  CefRefPtr<CefBrowser> browser = browser_view_ ? browser_view_->GetBrowser() : nullptr;
  if (browser) browser->GetHost()->SetFocus(true);
}

void WindowImpl::OnNativeWindowFound(x11::WindowId window) {
  native_window_ = window;
  ApplyState();
}

void WindowImpl::ApplyState() {
  x11::X11Services& x11 = GetContext()->x11();
  if (title_set_) x11.SetTitle(native_window_, title_);
  if (state_ == CEF_SHOW_STATE_NORMAL && !preferred_size_.IsEmpty()) {
    x11.Resize(native_window_, preferred_size_.width, preferred_size_.height);
  }
  if (state_ == CEF_SHOW_STATE_MAXIMIZED) x11.Maximize(native_window_);
  if (state_ == CEF_SHOW_STATE_MINIMIZED) x11.Minimize(native_window_);
  if (!shown_) x11.Hide(native_window_);
}

void WindowImpl::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  browser_view_->SetBrowser(browser);
  if (CefRefPtr<CefBrowserViewDelegate> delegate = browser_view_->delegate()) {
    delegate->OnBrowserCreated(browser_view_, browser);
  }
  if (focus_requested_ && shown_) browser->GetHost()->SetFocus(true);
}

void WindowImpl::OnBrowserClosing(CefRefPtr<CefBrowser> browser) {
  if (closing_) return;
  closing_ = true;
  if (delegate_) {
    // The engine is closing the window already; the answer can no longer keep it open, but the
    // delegate's handshake (TryCloseBrowser) runs as it would on a close button.
    delegate_->CanClose(this);
    delegate_->OnWindowClosing(this);
  }
}

void WindowImpl::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  if (browser_view_) {
    if (CefRefPtr<CefBrowserViewDelegate> delegate = browser_view_->delegate()) {
      delegate->OnBrowserDestroyed(browser_view_, browser);
    }
    browser_view_->SetBrowser(nullptr);
  }
  Destroy();
}

CefRefPtr<CefBrowserView> WindowImpl::GetBrowserView() {
  return browser_view_.get();
}

void WindowImpl::Destroy() {
  if (closed_) return;
  closed_ = true;
  CefRefPtr<WindowImpl> self(this);  // the context lets go of us below
  if (native_window_) GetContext()->x11().Unwatch(native_window_);
  if (delegate_) delegate_->OnWindowDestroyed(this);
  if (browser_view_) browser_view_->SetWindow(nullptr);
  children_.clear();
  browser_view_ = nullptr;
  delegate_ = nullptr;
  GetContext()->Release(this);
}

}  // namespace cefrt

CefRefPtr<CefWindow> CefWindow::CreateTopLevelWindow(CefRefPtr<CefWindowDelegate> delegate) {
  cefrt::BrowserContext* context = cefrt::GetContext();
  if (!context) return nullptr;
  CefRefPtr<cefrt::WindowImpl> window(new cefrt::WindowImpl(delegate));
  // The runtime keeps the window (and with it the delegate) until it is destroyed.
  context->KeepAlive(window.get());
  if (delegate) {
    window->SetInitialShowState(delegate->GetInitialShowState(window));
    delegate->OnWindowCreated(window);
  }
  return window;
}
