/*
 * Records calls on windows and browser views and imitates just enough state for tests to read
 * back. A window holds references to its children, while a browser view points back with a raw
 * pointer that the window sets on adding and clears on removal, close or destruction. Calls are
 * logged before their arguments or the state are checked, so calls without effect show up too.
 */
#include "cef/testing/fake_views.h"

#include <algorithm>

namespace cef_testing {

CefRefPtr<CefWindow> FakeBrowserView::GetWindow() {
  return window_;
}

CefRefPtr<CefView> FakeBrowserView::GetParentView() {
  return window_;
}

void FakeBrowserView::RequestFocus() {
  log_.Add("BrowserView.RequestFocus");
  if (window_) window_->mutable_log().Add("BrowserView.RequestFocus");
}

// A test may hold a view longer than its window; without this the view's window_ would dangle.
FakeWindow::~FakeWindow() {
  DetachChildren();
}

void FakeWindow::Show() {
  log_.Add("Show");
  // Only the minimized flag is cleared, so a maximized window stays maximized when shown.
  minimized_ = false;
}

void FakeWindow::Hide() {
  log_.Add("Hide");
}

void FakeWindow::Close() {
  log_.Add("Close");
  if (closed_) return;
  // Hold the delegate: OnWindowDestroyed may drop the last other reference to this window.
  CefRefPtr<CefWindowDelegate> delegate = delegate_;
  CefRefPtr<FakeWindow> self(this);
  if (delegate && !delegate->CanClose(this)) return;
  // Set before the callbacks, so a Close made from inside them is logged and then returns.
  closed_ = true;
  if (delegate) {
    delegate->OnWindowClosing(this);
    delegate->OnWindowDestroyed(this);
  }
  // Comes after OnWindowDestroyed, so the delegate still finds the children attached during its
  // callbacks.
  DetachChildren();
  children_.clear();
  delegate_ = nullptr;
}

void FakeWindow::SetTitle(const CefString& title) {
  log_.Add("SetTitle");
  title_ = title;
}

void FakeWindow::Maximize() {
  log_.Add("Maximize");
  maximized_ = true;
  minimized_ = false;
}

void FakeWindow::Minimize() {
  log_.Add("Minimize");
  minimized_ = true;
  maximized_ = false;
}

void FakeWindow::Restore() {
  log_.Add("Restore");
  minimized_ = false;
  maximized_ = false;
}

void FakeWindow::AddChildView(CefRefPtr<CefView> view) {
  log_.Add("AddChildView");
  if (!view) return;
  children_.push_back(view);
  if (auto* browser_view = dynamic_cast<FakeBrowserView*>(view.get())) {
    browser_view->window_ = this;
  }
}

void FakeWindow::RemoveChildView(CefRefPtr<CefView> view) {
  log_.Add("RemoveChildView");
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end()) return;
  if (auto* browser_view = dynamic_cast<FakeBrowserView*>(view.get())) {
    browser_view->window_ = nullptr;
  }
  children_.erase(it);
}

CefRefPtr<CefView> FakeWindow::GetChildViewAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void FakeWindow::DetachChildren() {
  for (const CefRefPtr<CefView>& view : children_) {
    if (auto* browser_view = dynamic_cast<FakeBrowserView*>(view.get())) {
      // A view added to window A and then to B points at B; when A goes, that link must stay.
      if (browser_view->window_ == this) browser_view->window_ = nullptr;
    }
  }
}

}  // namespace cef_testing
