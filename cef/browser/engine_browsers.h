// The browsers of one engine connection and what they share: the session table and the
// registry, the engine's first page and window, the targets and their set-up, the routes of
// every other event, the popup folder, the key gate and the request interceptor.
#ifndef CEF_BROWSER_ENGINE_BROWSERS_H_
#define CEF_BROWSER_ENGINE_BROWSERS_H_

#include <memory>
#include <string>

#include "cef/browser/keys/key_gate.h"
#include "cef/browser/page/browser_impl.h"
#include "cef/browser/page/browser_registry.h"
#include "cef/browser/page/browser_services.h"
#include "cef/browser/page/engine_handover.h"
#include "cef/browser/popups/popup_folder.h"
#include "cef/browser/requests/request_interceptor.h"
#include "cef/browser/targets/event_router.h"
#include "cef/browser/targets/session_table.h"
#include "cef/browser/targets/target_registry.h"
#include "cef/browser/targets/user_agent.h"

namespace cefrt {

struct BrowserCreateParams {
  CefRefPtr<CefClient> client;
  std::string url;
  cef_runtime_style_t runtime_style = CEF_RUNTIME_STYLE_CHROME;
};

// Made before the connection starts (it registers its handlers then); UI thread unless noted.
// The IO loop stops before the browsers go.
class EngineBrowsers {
 public:
  EngineBrowsers(TaskLoop& ui, TaskLoop& io, WindowSystem& windows,
                 devtools::Connection& connection, UserAgent user_agent,
                 std::string placeholder_url);
  EngineBrowsers(const EngineBrowsers&) = delete;
  EngineBrowsers& operator=(const EngineBrowsers&) = delete;

  // After the connection started: the engine pauses every request, and reports and attaches
  // its targets.
  void Start();

  // Creates a browser shown by |owner|. The first takes the engine's page and window; this
  // runtime shows one browser window per process, so a later one is refused: it closes
  // without ever being created.
  CefRefPtr<BrowserImpl> CreateBrowser(const BrowserCreateParams& params, BrowserOwner* owner);
  // A top-level window of the engine appeared.
  void OnEngineWindow(x11::WindowId window);
  PopupFolder& popups() { return popups_; }
  KeyGate& keys() { return keys_; }

  // Whether any browser is open, and whether one still waits for its page or window.
  bool AnyOpen() const { return browsers_.AnyOpen(); }
  bool AnyWaiting() const;
  bool first_browser_made() const { return handover_.claimed(); }
  // The engine ended: every browser closes.
  void CloseAll();
  // At shutdown, after the UI loop stopped: lets go of every browser, frame and session.
  void Clear();

  BrowserServices& services() { return services_; }
  const SessionTable& sessions() const { return sessions_; }

 private:
  void OnWindowDestroyed(x11::WindowId window);
  void OnWindowFocused(x11::WindowId window);
  void OnWindowUnfocused(x11::WindowId window);

  TaskLoop& ui_;
  SessionTable sessions_;
  BrowserRegistry browsers_;
  BrowserServices services_;
  EngineHandover handover_;
  PopupFolder popups_;
  KeyGate keys_;
  SessionSetUp setup_;
  TargetRegistry targets_;
  EventRouter router_;
  // Shared with the callbacks of requests that wait for their handler.
  std::shared_ptr<RequestInterceptor> requests_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_ENGINE_BROWSERS_H_
