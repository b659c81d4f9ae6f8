/*
 * Frames one browser view in a top-level window and holds a reference to it until that window is
 * destroyed. The show state passed in is reported to CEF and also decides whether OnWindowCreated
 * shows the window and requests focus. Closing is left to the view's browser while there is one.
 */
#ifndef QUINTAR_WINDOW_SIMPLE_WINDOW_DELEGATE_H_
#define QUINTAR_WINDOW_SIMPLE_WINDOW_DELEGATE_H_

#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "include/views/cef_window_delegate.h"

// Delegate of a top-level window whose only content is one browser view. UI thread.
class SimpleWindowDelegate : public CefWindowDelegate {
 public:
  SimpleWindowDelegate(CefRefPtr<CefBrowserView> browser_view, cef_runtime_style_t runtime_style,
                       cef_show_state_t initial_show_state)
      : browser_view_(browser_view),
        runtime_style_(runtime_style),
        initial_show_state_(initial_show_state) {}

  // CefViewDelegate
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override { return CefSize(800, 600); }

  // CefWindowDelegate
  void OnWindowCreated(CefRefPtr<CefWindow> window) override;
  // Ends this delegate's hold on the view; the null checks in OnWindowCreated and CanClose allow
  // for it.
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override { browser_view_ = nullptr; }
  cef_show_state_t GetInitialShowState(CefRefPtr<CefWindow> window) override {
    return initial_show_state_;
  }
  bool CanClose(CefRefPtr<CefWindow> window) override;
  bool OnKeyEvent(CefRefPtr<CefWindow> window, const CefKeyEvent& event) override { return true; }
  cef_runtime_style_t GetWindowRuntimeStyle() override { return runtime_style_; }

 private:
  CefRefPtr<CefBrowserView> browser_view_;
  const cef_runtime_style_t runtime_style_;
  // Hidden means neither shown nor focused; minimized means shown without a focus request.
  const cef_show_state_t initial_show_state_;

  IMPLEMENT_REFCOUNTING(SimpleWindowDelegate);
  DISALLOW_COPY_AND_ASSIGN(SimpleWindowDelegate);
};

#endif  // QUINTAR_WINDOW_SIMPLE_WINDOW_DELEGATE_H_
