/*
 * Opens the first window when CEF reports that its context is ready. The style and the show state
 * are read from a command line object built here, not from the process's own. One style value goes
 * to both the browser view's delegate and the window's, and the view is made first because the
 * window's delegate takes it.
 */
#include "app/simple_app.h"

#include <string>

#include "handler/simple_handler.h"
#include "include/cef_command_line.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"
#include "window/simple_browser_view_delegate.h"
#include "window/simple_window_delegate.h"

namespace {

constexpr char kStartUrl[] = QUINTAR_START_URL;
constexpr char kUseAlloyStyleSwitch[] = "use-alloy-style";
constexpr char kInitialShowStateSwitch[] = "initial-show-state";
constexpr char kMaximized[] = "maximized";

// The launch switches are private to one call: nothing outside can add to them, so the
// first window is always Alloy style and maximized.
CefRefPtr<CefCommandLine> MakeLaunchSwitches() {
  CefRefPtr<CefCommandLine> switches = CefCommandLine::CreateCommandLine();
  switches->AppendSwitch(kUseAlloyStyleSwitch);
  switches->AppendSwitchWithValue(kInitialShowStateSwitch, kMaximized);
  return switches;
}

// The match is exact: "maximized" gives the maximized state, while "Maximized" or the empty string
// gives the normal one.
cef_show_state_t ShowStateFromSwitch(const std::string& value) {
  return value == kMaximized ? CEF_SHOW_STATE_MAXIMIZED : CEF_SHOW_STATE_NORMAL;
}

}  // namespace

void SimpleApp::OnContextInitialized() {
  CEF_REQUIRE_UI_THREAD();

  CefRefPtr<CefCommandLine> switches = MakeLaunchSwitches();
  const bool use_alloy_style = switches->HasSwitch(kUseAlloyStyleSwitch);
  const cef_runtime_style_t runtime_style =
      use_alloy_style ? CEF_RUNTIME_STYLE_ALLOY : CEF_RUNTIME_STYLE_DEFAULT;

  CefRefPtr<SimpleHandler> handler(new SimpleHandler(use_alloy_style));
  const CefBrowserSettings browser_settings;
  const std::string url = kStartUrl;

  CefRefPtr<CefBrowserView> browser_view =
      CefBrowserView::CreateBrowserView(handler, url, browser_settings, nullptr, nullptr,
                                        new SimpleBrowserViewDelegate(runtime_style));

  const cef_show_state_t initial_show_state =
      ShowStateFromSwitch(switches->GetSwitchValue(kInitialShowStateSwitch).ToString());

  // The runtime and the delegate keep the window alive.
  CefWindow::CreateTopLevelWindow(
      new SimpleWindowDelegate(browser_view, runtime_style, initial_show_state));
}

// SimpleApp keeps no reference to the handler made in OnContextInitialized, so this goes through
// SimpleHandler's own static accessor.
CefRefPtr<CefClient> SimpleApp::GetDefaultClient() {
  CEF_REQUIRE_UI_THREAD();
  return SimpleHandler::Instance();
}
