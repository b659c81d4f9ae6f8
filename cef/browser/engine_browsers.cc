/*
 * Wires the parts that serve one engine connection and moves window events between threads. The
 * constructor registers every event handler; Start then turns on request interception and target
 * discovery. CreateBrowser and OnEngineWindow feed the two halves, browser and window, into the
 * handover, and later window events find their browser through the registry by window id.
 */
#include "cef/browser/engine_browsers.h"

#include "cef/browser/hooks/context_menu_hook.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"

namespace cefrt {

EngineBrowsers::EngineBrowsers(TaskLoop& ui, TaskLoop& io, WindowSystem& windows,
                               devtools::Connection& connection, UserAgent user_agent,
                               std::string placeholder_url)
    : ui_(ui),
      browsers_(sessions_),
      services_{ui, windows, connection, sessions_, browsers_, keys_, std::move(placeholder_url)},
      handover_(sessions_),
      popups_(connection, ui, windows),
      keys_(ui, [this](x11::WindowId window) { return browsers_.KeyTargetOf(window); }),
      setup_(connection, sessions_, ui, std::move(user_agent)),
      targets_(connection, sessions_, handover_, popups_, setup_, ui),
      router_(connection, sessions_, ui, io),
      requests_(std::make_shared<RequestInterceptor>(connection, sessions_, ui, io)) {
  // Set in the body because keys_ is declared after services_ and so does not exist yet when
  // services_ is initialised.
  services_.report_routes = {keys_.KeyReports(), ContextMenuReports()};
  targets_.Register();
  router_.Register(BrowserImpl::Routes());
  router_.Register(FrameEvents::Routes());
  router_.Register(popups_.Routes());
  requests_->Register();
}

void EngineBrowsers::Start() {
  // Interception starts first, so it has been asked for before discovery can report a target.
  requests_->Start();
  targets_.StartDiscovery();
}

CefRefPtr<BrowserImpl> EngineBrowsers::CreateBrowser(const BrowserCreateParams& params,
                                                     BrowserOwner* owner) {
  CEFRT_REQUIRE_UI(ui_);
  CefRefPtr<BrowserImpl> browser(new BrowserImpl(services_, browsers_.NextIdentifier(),
                                                 params.client, params.runtime_style, params.url,
                                                 owner));
  // Added before the claim, so a refused browser is in the registry too.
  browsers_.Add(browser);
  // Creation is asynchronous, as with the framework: the owner hears of it from the loop.
  if (handover_.Claim(browser)) {
    ui_.Post([this] { handover_.HandOver(); });
  } else {
    Complain("this runtime shows one browser window per process; the browser for " + params.url +
             " was not created");
    // The captured reference keeps the refused browser alive until the task has run.
    ui_.Post([browser] { browser->OnEngineClosed(); });
  }
  return browser;
}

void EngineBrowsers::OnEngineWindow(x11::WindowId window) {
  CEFRT_REQUIRE_UI(ui_);
  // A window that already has a browser, or waits in the handover, is not watched twice.
  if (browsers_.ByWindow(window) || handover_.Holds(window)) return;
  x11::WindowCallbacks callbacks;
  // X thread: to the UI thread, where the window finds its browser.
  callbacks.on_destroyed = [this, window] {
    ui_.Post([this, window] { OnWindowDestroyed(window); });
  };
  callbacks.on_focus_in = [this, window] { ui_.Post([this, window] { OnWindowFocused(window); }); };
  callbacks.on_focus_out = [this, window] {
    ui_.Post([this, window] { OnWindowUnfocused(window); });
  };
  services_.windows.Watch(window, std::move(callbacks));
  // Offered after Watch; events that arrive in between are posted, so they run once this method
  // has returned.
  handover_.OfferWindow(window);
}

void EngineBrowsers::OnWindowDestroyed(x11::WindowId window) {
  browsers_.SetWindowFocused(window, false);
  // A window may go before any browser has it, so the handover is told even when the lookup below
  // finds none.
  handover_.WindowGone(window);
  if (BrowserImpl* browser = browsers_.ByWindow(window)) browser->OnNativeWindowDestroyed();
}

void EngineBrowsers::OnWindowFocused(x11::WindowId window) {
  browsers_.SetWindowFocused(window, true);
  if (BrowserImpl* browser = browsers_.ByWindow(window)) browser->OnNativeFocus();
}

void EngineBrowsers::OnWindowUnfocused(x11::WindowId window) {
  browsers_.SetWindowFocused(window, false);
  if (BrowserImpl* browser = browsers_.ByWindow(window)) browser->OnNativeFocusLost();
}

bool EngineBrowsers::AnyWaiting() const {
  for (const auto& browser : browsers_.All()) {
    // A browser that closes before it was created no longer counts: one created and one closing
    // give false.
    if (!browser->closing() && !browser->created()) return true;
  }
  return false;
}

void EngineBrowsers::CloseAll() {
  CEFRT_REQUIRE_UI(ui_);
  for (const auto& browser : browsers_.All()) browser->OnEngineClosed();
}

void EngineBrowsers::Clear() {
  handover_.Clear();
  browsers_.Clear();
  // The handover and the registry were both built on the session table, so it is emptied after
  // them.
  sessions_.Clear();
}

}  // namespace cefrt
