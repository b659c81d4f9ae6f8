/*
 * Runs a top-level window around one browser whose native window appears later. Adding the first
 * browser view starts the browser. Title, size and show state are kept in fields and applied by
 * ApplyState once OnNativeWindowFound delivers the window. A close may start in Close or in the
 * engine through OnBrowserClosing; with a browser present, both end in OnBrowserDestroyed and then
 * Destroy. The methods belong on the UI thread.
 */
#include "cef/views/window_impl.h"

#include "cef/browser/browser_context.h"
#include "cef/browser/context_slot.h"
#include "cef/browser/page/browser_impl.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/views/browser_view_impl.h"

namespace cefrt {

WindowImpl::WindowImpl(BrowserContext& context, CefRefPtr<CefWindowDelegate> delegate)
    : context_(context), delegate_(delegate) {}

WindowImpl::~WindowImpl() = default;

void WindowImpl::Show() {
  CEFRT_REQUIRE_UI(context_.ui());
  shown_ = true;
  if (native_window_) context_.windows().Show(native_window_);
}

void WindowImpl::Hide() {
  CEFRT_REQUIRE_UI(context_.ui());
  shown_ = false;
  if (native_window_) context_.windows().Hide(native_window_);
}

void WindowImpl::Close() {
  CEFRT_REQUIRE_UI(context_.ui());
  if (closed_) return;
  if (browser_ && browser_->awaiting_owner_close()) {
    // The client answered DoClose with true and closes the window now.
    if (delegate_ && !delegate_->CanClose(this)) return;
    closing_ = true;
    if (delegate_) delegate_->OnWindowClosing(this);
    // OnBrowserDestroyed clears browser_, so this local reference keeps the browser alive while
    // its own method runs.
    CefRefPtr<BrowserImpl> browser = browser_;
    browser->OnOwnerClosed();
    return;
  }
  // OnWindowClosing has already been sent, so the delegate is not asked again and the running
  // close goes on.
  if (closing_) return;
  if (delegate_ && !delegate_->CanClose(this)) return;  // the browser's handshake goes on
  // closing_ stays false here, so that OnBrowserClosing still sends OnWindowClosing when the
  // browser really closes.
  if (browser_ && !browser_->closing()) {
    // The close sequence follows from the engine, or from the browser's creation when it does
    // not exist yet; the window goes when the browser lets go of it.
    browser_->GetHost()->CloseBrowser(true);
  } else if (!browser_) {
    Destroy();
  }
}

void WindowImpl::Activate() {
  CEFRT_REQUIRE_UI(context_.ui());
  if (native_window_) context_.windows().Activate(native_window_);
}

void WindowImpl::SetTitle(const CefString& title) {
  CEFRT_REQUIRE_UI(context_.ui());
  title_ = title.ToString();
  // Tells a title set to the empty string from one never set; ApplyState leaves the native title
  // alone in the second case.
  title_set_ = true;
  if (native_window_) context_.windows().SetTitle(native_window_, title_);
}

void WindowImpl::Maximize() {
  CEFRT_REQUIRE_UI(context_.ui());
  // The last request wins: Maximize followed by Minimize before the native window exists leads to
  // Minimize alone.
  state_ = CEF_SHOW_STATE_MAXIMIZED;
  if (native_window_) context_.windows().Maximize(native_window_);
}

void WindowImpl::Minimize() {
  CEFRT_REQUIRE_UI(context_.ui());
  state_ = CEF_SHOW_STATE_MINIMIZED;
  if (native_window_) context_.windows().Minimize(native_window_);
}

void WindowImpl::Restore() {
  CEFRT_REQUIRE_UI(context_.ui());
  state_ = CEF_SHOW_STATE_NORMAL;
  if (native_window_) context_.windows().Show(native_window_);
}

void WindowImpl::AddChildView(CefRefPtr<CefView> view) {
  CEFRT_REQUIRE_UI(context_.ui());
  if (!view || closed_) return;
  children_.push_back(view);
  // The cast is unchecked, so browser views must come from CreateBrowserView. The raw pointer
  // stays valid because children_ already holds a reference.
  auto* browser_view = static_cast<BrowserViewImpl*>(view->AsBrowserView().get());
  // Only the first browser view gets a browser; a second one is merely listed as a child.
  if (browser_view && !browser_view_) CreateBrowserFor(browser_view);
}

void WindowImpl::RemoveChildView(CefRefPtr<CefView> view) {
  CEFRT_REQUIRE_UI(context_.ui());
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == view.get()) {
      // Only the list shrinks. browser_view_ and browser_ keep their references, so the browser
      // runs on.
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
  // Must be set before CreateBrowser, which receives this window as owner: OnBrowserAvailable and
  // OnBrowserCreated use browser_view_ without a null check.
  browser_view_ = view;
  view->SetWindow(this);

  BrowserCreateParams params;
  params.client = view->client();
  params.url = view->url();
  params.runtime_style = view->GetRuntimeStyle();
  if (delegate_) preferred_size_ = delegate_->GetPreferredSize(this);
  browser_ = context_.browsers().CreateBrowser(params, this);
}

void WindowImpl::FocusBrowser() {
  CEFRT_REQUIRE_UI(context_.ui());
  // Kept for a browser that does not exist yet; OnBrowserCreated then gives it focus if the window
  // is shown.
  focus_requested_ = true;
  CefRefPtr<CefBrowser> browser = browser_view_ ? browser_view_->GetBrowser() : nullptr;
  if (browser) browser->GetHost()->SetFocus(true);
}

void WindowImpl::OnNativeWindowFound(x11::WindowId window) {
  native_window_ = window;
  ApplyState();
}

void WindowImpl::ApplyState() {
  WindowSystem& windows = context_.windows();
  if (title_set_) windows.SetTitle(native_window_, title_);
  // The preferred size counts only in the normal state. With 800x600 and no earlier Show, the
  // window is resized to 800x600 and then hidden below.
  if (state_ == CEF_SHOW_STATE_NORMAL && !preferred_size_.IsEmpty()) {
    windows.Resize(native_window_, preferred_size_.width, preferred_size_.height);
  }
  if (state_ == CEF_SHOW_STATE_MAXIMIZED) windows.Maximize(native_window_);
  if (state_ == CEF_SHOW_STATE_MINIMIZED) windows.Minimize(native_window_);
  if (!shown_) windows.Hide(native_window_);
}

void WindowImpl::OnBrowserAvailable(CefRefPtr<CefBrowser> browser) {
  browser_view_->SetBrowser(browser);
}

void WindowImpl::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  if (CefRefPtr<CefBrowserViewDelegate> delegate = browser_view_->delegate()) {
    delegate->OnBrowserCreated(browser_view_, browser);
  }
  if (focus_requested_ && shown_) browser->GetHost()->SetFocus(true);
}

void WindowImpl::OnBrowserClosing(CefRefPtr<CefBrowser> browser) {
  // Close has already told the delegate when the client closed the window after DoClose, so
  // OnWindowClosing is not sent twice.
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
    // A browser that never became available was never handed to the view, so its delegate hears
    // nothing of the end.
    if (browser_view_->GetBrowser()) {
      if (CefRefPtr<CefBrowserViewDelegate> delegate = browser_view_->delegate()) {
        delegate->OnBrowserDestroyed(browser_view_, browser);
      }
    }
    browser_view_->SetBrowser(nullptr);
  }
  browser_ = nullptr;
  Destroy();
}

CefRefPtr<CefBrowserView> WindowImpl::GetBrowserView() {
  return browser_view_.get();
}

void WindowImpl::Destroy() {
  if (closed_) return;
  // Set first, so that a Close or a second Destroy from within the callbacks below returns at
  // once.
  closed_ = true;
  CefRefPtr<WindowImpl> self(this);  // the context lets go of us below
  if (native_window_) context_.windows().Unwatch(native_window_);
  if (delegate_) delegate_->OnWindowDestroyed(this);
  // The view may outlive this window and holds only a raw pointer to it.
  if (browser_view_) browser_view_->SetWindow(nullptr);
  children_.clear();
  browser_view_ = nullptr;
  // Dropping the delegate breaks the reference cycle that arises when the delegate holds its
  // window.
  delegate_ = nullptr;
  context_.Release(this);
}

}  // namespace cefrt

CefRefPtr<CefWindow> CefWindow::CreateTopLevelWindow(CefRefPtr<CefWindowDelegate> delegate) {
  std::shared_ptr<cefrt::BrowserContext> context = cefrt::ContextSlot::Get();
  if (!context) return nullptr;
  CEFRT_REQUIRE_UI(context->ui());
  // The context outlives every window: it releases them before it goes.
  CefRefPtr<cefrt::WindowImpl> window(new cefrt::WindowImpl(*context, delegate));
  // The runtime keeps the window (and with it the delegate) until it is destroyed.
  context->KeepAlive(window.get());
  if (delegate) {
    // Comes before OnWindowCreated, so a Maximize or Minimize called there overrides the initial
    // state.
    window->SetInitialShowState(delegate->GetInitialShowState(window));
    delegate->OnWindowCreated(window);
  }
  // The window may be closed by now: a Close inside OnWindowCreated with no browser destroys it at
  // once, and the local reference keeps the object valid.
  return window;
}
