#ifndef CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_

#include "include/views/cef_panel_delegate.h"

class CefWindow;

// Callbacks of a top-level window. All run on the UI thread.
class CefWindowDelegate : public CefPanelDelegate {
 public:
  // The window exists; add its content here.
  virtual void OnWindowCreated(CefRefPtr<CefWindow> window) {}
  // The window is about to close; it can no longer be kept open.
  virtual void OnWindowClosing(CefRefPtr<CefWindow> window) {}
  // The window is gone; release every reference to it and its views.
  virtual void OnWindowDestroyed(CefRefPtr<CefWindow> window) {}
  virtual void OnWindowActivationChanged(CefRefPtr<CefWindow> window, bool active) {}
  virtual void OnWindowBoundsChanged(CefRefPtr<CefWindow> window, const CefRect& new_bounds) {}
  virtual void OnWindowFullscreenTransition(CefRefPtr<CefWindow> window, bool is_completed) {}
  // The parent of a child window, or null for a top-level one.
  virtual CefRefPtr<CefWindow> GetParentWindow(CefRefPtr<CefWindow> window, bool* is_menu,
                                               bool* can_activate_menu) {
    return nullptr;
  }
  virtual bool IsWindowModalDialog(CefRefPtr<CefWindow> window) { return false; }
  // Initial bounds in screen coordinates; empty leaves them to the preferred size.
  virtual CefRect GetInitialBounds(CefRefPtr<CefWindow> window) { return CefRect(); }
  virtual cef_show_state_t GetInitialShowState(CefRefPtr<CefWindow> window) {
    return CEF_SHOW_STATE_NORMAL;
  }
  // True for a window without a frame.
  virtual bool IsFrameless(CefRefPtr<CefWindow> window) { return false; }
  virtual bool WithStandardWindowButtons(CefRefPtr<CefWindow> window) {
    return !IsFrameless(window);
  }
  // Set |*titlebar_height| and return true to give a custom title bar height.
  virtual bool GetTitlebarHeight(CefRefPtr<CefWindow> window, float* titlebar_height) {
    return false;
  }
  virtual cef_state_t AcceptsFirstMouse(CefRefPtr<CefWindow> window) { return STATE_DEFAULT; }
  virtual bool CanResize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanMaximize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanMinimize(CefRefPtr<CefWindow> window) { return true; }
  // Asked on every attempt to close the window. Return false to keep it open.
  virtual bool CanClose(CefRefPtr<CefWindow> window) { return true; }
  // An accelerator registered on the window was pressed. Return true when handled.
  virtual bool OnAccelerator(CefRefPtr<CefWindow> window, int command_id) { return false; }
  // A key event the window's views did not handle. Return true when handled.
  virtual bool OnKeyEvent(CefRefPtr<CefWindow> window, const CefKeyEvent& event) { return false; }
  virtual void OnThemeColorsChanged(CefRefPtr<CefWindow> window, bool chrome_theme) {}
  // The runtime style of the window.
  virtual cef_runtime_style_t GetWindowRuntimeStyle() { return CEF_RUNTIME_STYLE_DEFAULT; }
  // Fill |properties| and return true to set window-manager hints on Linux.
  virtual bool GetLinuxWindowProperties(CefRefPtr<CefWindow> window,
                                        CefLinuxWindowProperties& properties) {
    return false;
  }
};

#endif  // CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
