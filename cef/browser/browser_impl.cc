#include "cef/browser/browser_impl.h"

#include <chrono>
#include <utility>

#include "cef/browser/browser_host_impl.h"
#include "cef/browser/browser_registry.h"
#include "cef/browser/context_menu_hook.h"
#include "cef/browser/frame_impl.h"
#include "cef/browser/popup_folding.h"
#include "cef/browser/thread_check.h"
#include "cef/browser/web_address.h"
#include "cef/common/complain.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

// An engine that dies takes its windows with it, and the X server may tell us before the pipe
// does: the pipe gets this long to speak first.
constexpr int64_t kWindowGoneGraceMs = 300;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

const std::vector<EventRoute>& BrowserImpl::Routes() {
  static const std::vector<EventRoute> routes = {
      {"Page.frameNavigated", RouteThread::kUi, &BrowserImpl::OnFrameNavigated},
      {"Page.lifecycleEvent", RouteThread::kUi, &BrowserImpl::OnLifecycleEvent},
      {"Page.javascriptDialogOpening", RouteThread::kUi, &BrowserImpl::OnDialogOpening},
      {"Page.javascriptDialogClosed", RouteThread::kUi, &BrowserImpl::OnDialogClosed},
      {"Runtime.bindingCalled", RouteThread::kUi, &BrowserImpl::OnBindingCalled},
      {"Page.frameRequestedNavigation", RouteThread::kUi, &BrowserImpl::OnNavigationRequested},
      {"Page.windowOpen", RouteThread::kUi, &BrowserImpl::OnWindowOpen},
      {"Inspector.targetCrashed", RouteThread::kUi, &BrowserImpl::OnTargetCrashed},
  };
  return routes;
}

BrowserImpl::BrowserImpl(BrowserServices& services, int identifier, CefRefPtr<CefClient> client,
                         cef_runtime_style_t runtime_style, std::string start_url,
                         BrowserOwner* owner)
    : services_(services),
      identifier_(identifier),
      client_(client),
      runtime_style_(runtime_style),
      start_url_(std::move(start_url)),
      owner_(owner) {}

BrowserImpl::~BrowserImpl() {
  DropFrames();
}

CefRefPtr<CefBrowserHost> BrowserImpl::GetHost() {
  return new BrowserHostImpl(this);
}

void BrowserImpl::Reload() {
  CefRefPtr<BrowserImpl> self(this);
  services_.ui.Post([self] {
    if (self->session_ && !self->engine_closed_) commands::Reload(*self->session_);
  });
}

void BrowserImpl::StopLoad() {
  CefRefPtr<BrowserImpl> self(this);
  services_.ui.Post([self] {
    if (self->session_ && !self->engine_closed_) commands::StopLoading(*self->session_);
  });
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == identifier_;
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  // Made on first use and kept until the browser closes; null afterwards.
  std::lock_guard<std::mutex> lock(frame_mu_);
  if (!main_frame_ && !closed_) main_frame_ = new FrameImpl(this, /*is_main=*/true);
  return main_frame_;
}

bool BrowserImpl::IsPageSession(const std::string& session_id) const {
  return session_ && session_->id() == session_id;
}

void BrowserImpl::AttachPage(const devtools::Session& session, std::string target_id) {
  CEFRT_REQUIRE_UI(services_.ui);
  session_ = session;
  target_id_ = std::move(target_id);
  // Before the start address loads, so that its first document already has the hook.
  if (WantsContextMenus(client_)) InstallContextMenuHook(session);
}

void BrowserImpl::SetNativeWindow(x11::WindowId window) {
  CEFRT_REQUIRE_UI(services_.ui);
  native_window_ = window;
  services_.browsers.SetWindow(this, window);
  if (owner_) owner_->OnNativeWindowFound(window);
}

void BrowserImpl::MaybeFinishCreation() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (created_ || engine_closed_ || !session_ || native_window_ == 0) return;
  created_ = true;
  CefRefPtr<BrowserImpl> self(this);
  // The framework's order: reachable from its view, OnAfterCreated, then the first load.
  if (owner_) owner_->OnBrowserAvailable(self);
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    handler->OnAfterCreated(self);
  }
  if (owner_) owner_->OnBrowserCreated(self);
  if (engine_closed_) return;
  if (close_pending_) {
    RequestClose(/*force=*/true);
    return;
  }
  Navigate(std::string(), start_url_);
}

void BrowserImpl::Navigate(const std::string& frame_id, const std::string& url) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!session_ || engine_closed_ || url.empty()) return;
  // Another scheme would start another program; the framework starts none by default.
  if (!IsWebAddress(url)) return;
  commands::Navigate(*session_, url, frame_id);
}

void BrowserImpl::RequestClose(bool force) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (engine_closed_) return;
  if (!created_) {
    // Closed as soon as it exists: the client sees the whole life, as with the framework.
    close_pending_ = true;
    return;
  }
  close_requested_ = true;
  if (force) {
    commands::CloseTarget(services_.connection, target_id_);
  } else {
    // Lets the page's beforeunload handlers run.
    commands::ClosePage(*session_);
  }
}

bool BrowserImpl::TryClose() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (engine_closed_) return true;
  if (!close_requested_) RequestClose(/*force=*/false);
  return false;
}

void BrowserImpl::SetFocus(bool focus) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!focus || engine_closed_) return;
  if (native_window_ != 0) services_.windows.Activate(native_window_);
  if (session_) commands::BringToFront(*session_);
}

void BrowserImpl::OnNativeFocus() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!created_ || engine_closed_) return;
  if (CefRefPtr<CefFocusHandler> handler = client_ ? client_->GetFocusHandler() : nullptr) {
    handler->OnGotFocus(this);
  }
}

void BrowserImpl::OnNativeWindowDestroyed() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (engine_closed_) return;
  CefRefPtr<BrowserImpl> self(this);
  services_.ui.PostDelayed([self] { self->WindowDestroyedFromOutside(); }, kWindowGoneGraceMs);
}

void BrowserImpl::WindowDestroyedFromOutside() {
  if (engine_closed_) return;
  // The engine keeps the page without a window: close it too.
  if (!target_id_.empty()) commands::CloseTarget(services_.connection, target_id_);
  OnEngineClosed();
}

bool BrowserImpl::RunDoClose() {
  CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr;
  return handler && handler->DoClose(this);
}

void BrowserImpl::OnEngineClosed() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (engine_closed_) return;
  engine_closed_ = true;
  CefRefPtr<BrowserImpl> self(this);  // the registry lets go of us below
  if (!created_) {
    FinishClose(/*before_close=*/false);
    return;
  }
  if (RunDoClose()) {
    awaiting_owner_ = true;
    return;
  }
  if (owner_) owner_->OnBrowserClosing(self);
  FinishClose(/*before_close=*/true);
}

void BrowserImpl::OnOwnerClosed() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!awaiting_owner_) return;
  awaiting_owner_ = false;
  CefRefPtr<BrowserImpl> self(this);
  FinishClose(/*before_close=*/true);
}

void BrowserImpl::FinishClose(bool before_close) {
  CefRefPtr<BrowserImpl> self(this);
  closed_ = true;
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    if (before_close) handler->OnBeforeClose(self);
  }
  DropFrames();
  if (BrowserOwner* owner = owner_) {
    owner_ = nullptr;
    owner->OnBrowserDestroyed(self);
  }
  services_.browsers.Forget(this);
}

void BrowserImpl::DropFrames() {
  CefRefPtr<FrameImpl> frame;
  {
    std::lock_guard<std::mutex> lock(frame_mu_);
    frame.swap(main_frame_);
  }
  if (frame) frame->Detach();
}

bool BrowserImpl::FromPage(const devtools::Event& event) const {
  return !engine_closed_ && IsPageSession(event.session_id);
}

void BrowserImpl::OnFrameNavigated(const devtools::Event& event) {
  const nlohmann::json& frame = devtools::ObjectField(event.params, "frame");
  if (!FromPage(event) || frame.contains("parentId")) return;
  const std::string url = devtools::StringField(frame, "url");
  if (url == services_.placeholder_url) return;
  main_frame_id_ = devtools::StringField(frame, "id");
  // The placeholder must not be reachable with Back: the history is reset once the first
  // document has loaded (before that the engine may refuse, the page being in transition).
  if (!has_document_.exchange(true)) history_reset_pending_ = true;
  if (CefRefPtr<CefFrame> main = GetMainFrame()) {
    static_cast<FrameImpl*>(main.get())->SetDocument(main_frame_id_, url);
  }
}

void BrowserImpl::OnLifecycleEvent(const devtools::Event& event) {
  if (!FromPage(event)) return;
  // Only the main frame's; before its first commit its id is the page's target id.
  const std::string frame_id = devtools::StringField(event.params, "frameId");
  const std::string& main = main_frame_id_.empty() ? target_id_ : main_frame_id_;
  if (!frame_id.empty() && frame_id != main) return;
  const std::string name = devtools::StringField(event.params, "name");
  if (name == "init") loading_ = true;
  if (name != "load") return;
  loading_ = false;
  if (std::exchange(history_reset_pending_, false)) commands::ResetNavigationHistory(*session_);
}

void BrowserImpl::OnDialogOpening(const devtools::Event& event) {
  if (FromPage(event) && devtools::StringField(event.params, "type") == "beforeunload") {
    unload_dialog_open_ = true;
  }
}

void BrowserImpl::OnDialogClosed(const devtools::Event& event) {
  if (!FromPage(event) || !unload_dialog_open_) return;
  unload_dialog_open_ = false;
  const auto result = event.params.is_object() ? event.params.find("result") : event.params.end();
  const bool leave = event.params.is_object() && result != event.params.end() &&
                     result->is_boolean() && result->get<bool>();
  // The user stayed: the next TryCloseBrowser asks the engine again.
  if (!leave) close_requested_ = false;
}

void BrowserImpl::OnBindingCalled(const devtools::Event& event) {
  if (engine_closed_ || !created_ || !IsContextMenuReport(event)) return;
  if (DispatchContextMenu(this, event) && !told_menus_unshown_) {
    told_menus_unshown_ = true;
    Complain("context menus with items are not drawn by this runtime; none was shown");
  }
}

void BrowserImpl::OnNavigationRequested(const devtools::Event& event) {
  // A modified or middle click opens a tab without a window.open: announced only here.
  const std::string disposition = devtools::StringField(event.params, "disposition");
  if (disposition != "newTab" && disposition != "newWindow") return;
  OfferPopupOnce(event.params, disposition);
}

void BrowserImpl::OnWindowOpen(const devtools::Event& event) {
  OfferPopupOnce(event.params, std::string());
}

void BrowserImpl::OfferPopupOnce(const nlohmann::json& params, const std::string& disposition) {
  // From the page or any of its frames; the engine's window itself is closed as it attaches.
  if (engine_closed_ || !created_) return;
  constexpr int64_t kSameAnnouncementMs = 200;
  const std::string url = devtools::StringField(params, "url");
  const int64_t now = NowMs();
  if (url == offered_url_ && now - offered_at_ms_ < kSameAnnouncementMs) return;
  offered_url_ = url;
  offered_at_ms_ = now;
  const PopupRequest request = PopupRequestFrom(params, disposition);
  if (!OfferPopup(this, client_, request) && !told_popups_unshown_) {
    told_popups_unshown_ = true;
    Complain("this runtime shows one browser window per process; the popup for " +
             (url.empty() ? std::string("about:blank") : url) + " was not opened");
  }
}

void BrowserImpl::OnTargetCrashed(const devtools::Event& event) {
  if (!FromPage(event) || !created_) return;
  // The engine would draw its own page over the crashed one, with links out: a blank page
  // takes its place.
  commands::Navigate(*session_, "about:blank");
  CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
  if (handler) handler->OnRenderProcessTerminated(this, TS_PROCESS_CRASHED, 0, "renderer crashed");
}

}  // namespace cefrt
