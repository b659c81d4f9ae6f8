#include "cef/browser/page/browser_impl.h"

#include <utility>

#include "cef/browser/hooks/client_hooks.h"
#include "cef/browser/hooks/page_observer_hook.h"
#include "cef/browser/keys/key_gate.h"
#include "cef/browser/page/browser_host_impl.h"
#include "cef/browser/page/browser_registry.h"
#include "cef/browser/page/frame_impl.h"
#include "cef/browser/page/renderer_end.h"
#include "cef/browser/page/unresponsive_callback_impl.h"
#include "cef/browser/page/web_address.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "cef/common/net_error.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

// An engine that dies takes its windows with it, and the X server may tell us before the pipe
// does: the pipe gets this long to speak first.
constexpr int64_t kWindowGoneGraceMs = 300;

// How the runtime ends a failed document load that a client shows a page of its own for.
constexpr char kOwnAbort[] = "Aborted";

}  // namespace

std::vector<EventRoute> BrowserImpl::Routes() {
  using Handler = void (BrowserImpl::*)(const devtools::Event& event);
  auto ui = [](const char* method, Handler handler) {
    return EventRoute{method, RouteThread::kUi,
                      [handler](SessionOwner& owner, const devtools::Event& event) {
                        (Of(owner).*handler)(event);
                      }};
  };
  return {
      ui("Page.frameNavigated", &BrowserImpl::OnFrameNavigated),
      ui("Page.lifecycleEvent", &BrowserImpl::OnLifecycleEvent),
      ui("Page.javascriptDialogOpening", &BrowserImpl::OnDialogOpening),
      ui("Page.javascriptDialogClosed", &BrowserImpl::OnDialogClosed),
      ui("Runtime.bindingCalled", &BrowserImpl::OnBindingCalled),
  };
}

BrowserImpl::BrowserImpl(BrowserServices& services, int identifier, CefRefPtr<CefClient> client,
                         cef_runtime_style_t runtime_style, std::string start_url,
                         BrowserOwner* owner)
    : services_(services),
      identifier_(identifier),
      client_(client),
      runtime_style_(runtime_style),
      start_url_(std::move(start_url)),
      owner_(owner),
      frames_(this),
      frame_events_(this, frames_, services.placeholder_url),
      hook_reports_(std::make_shared<HookReports>(
          services.ui, [this](const devtools::Event& event) { OnHookEvent(event); })),
      report_routes_(MakeReportRoutes()),
      hang_watch_(services.ui, HangHooks(), services.unresponsive_after_ms,
                  services.hang_probe_interval_ms) {}

BrowserImpl::~BrowserImpl() {
  DropFrames();
}

CefRefPtr<CefBrowserHost> BrowserImpl::GetHost() {
  return new BrowserHostImpl(this);
}

void BrowserImpl::Reload() {
  CefRefPtr<BrowserImpl> self(this);
  services_.ui.Post([self] {
    if (self->session_ && !self->closing()) commands::Reload(*self->session_);
  });
}

void BrowserImpl::StopLoad() {
  CefRefPtr<BrowserImpl> self(this);
  services_.ui.Post([self] {
    if (self->session_ && !self->closing()) commands::StopLoading(*self->session_);
  });
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == identifier_;
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  // Kept until the browser closes; null afterwards.
  return frames_.Main().get();
}

CefRefPtr<CefFrame> BrowserImpl::FrameForRequest(const std::string& frame_id) {
  return frame_id.empty() ? nullptr : frames_.Get(frame_id).get();
}

std::string BrowserImpl::LoadErrorAnswer(const std::string& frame_id, const std::string& error_name,
                                         const std::string& url) {
  CEFRT_REQUIRE_UI(services_.ui);
  CefRefPtr<FrameImpl> frame = frames_.Get(frame_id);
  CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr;
  if (frame && handler && created() && !closing() && url != services_.placeholder_url) {
    const int loads_before = frame->load_requests();
    const int code = NetErrorCode(error_name);
    handler->OnLoadError(this, frame.get(), static_cast<cef_errorcode_t>(code), NetErrorText(code),
                         url);
    if (frame->load_requests() != loads_before) {
      // The client's load is already queued behind this task, so it reaches the engine after
      // the abort. The abort is the runtime's own and is reported to nobody.
      return kOwnAbort;
    }
  }
  return error_name;
}

bool BrowserImpl::created() const {
  switch (life_.load()) {
    case BrowserLife::kWaiting:
    case BrowserLife::kWaitingToClose:
    case BrowserLife::kDiscarded:
      return false;
    default:
      return true;
  }
}

bool BrowserImpl::IsPageSession(const std::string& session_id) const {
  return session_ && session_->id() == session_id;
}

void BrowserImpl::AttachPage(const devtools::Session& session, std::string target_id) {
  CEFRT_REQUIRE_UI(services_.ui);
  session_ = session;
  target_id_ = std::move(target_id);
  // The main frame's id is the page target's.
  frames_.SetMainId(target_id_, session.id());
  // Before the start address loads, so that its first document already has the hooks.
  // The page is still on the placeholder, which needs no hooks: running them there would
  // hold the renderer, and with it the start address's request, for some 15 ms.
  // (The keyboard-lock refusal is every frame's, put in when the session started.)
  InstallHooks(session, HookDocuments::kNewOnly);
}

void BrowserImpl::InstallHooks(const devtools::Session& session, HookDocuments documents) {
  CEFRT_REQUIRE_UI(services_.ui);
  hook_reports_->Watch(session, InstallClientHooks(session, client_, documents), documents);
}

void BrowserImpl::SetNativeWindow(x11::WindowId window) {
  CEFRT_REQUIRE_UI(services_.ui);
  native_window_ = window;
  services_.browsers.SetWindow(this, window);
  window_focused_ = services_.browsers.WindowFocused(window);
  if (owner_) owner_->OnNativeWindowFound(window);
}

void BrowserImpl::MaybeFinishCreation() {
  CEFRT_REQUIRE_UI(services_.ui);
  const BrowserLife waited = life_.load();
  if (waited != BrowserLife::kWaiting && waited != BrowserLife::kWaitingToClose) return;
  if (!session_ || native_window_ == 0) return;
  life_ = BrowserLife::kOpen;
  CefRefPtr<BrowserImpl> self(this);
  // The framework's order: reachable from its view, OnAfterCreated, then the first load.
  if (owner_) owner_->OnBrowserAvailable(self);
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    handler->OnAfterCreated(self);
  }
  if (owner_) owner_->OnBrowserCreated(self);
  if (services_.on_created) services_.on_created();
  if (closing()) return;
  if (window_focused_) TellGotFocus();
  if (waited == BrowserLife::kWaitingToClose) {
    RequestClose(/*force=*/true);
    return;
  }
  LoadStartAddressOnceSetUp();
  hang_watch_.Start();
}

void BrowserImpl::LoadStartAddressOnceSetUp() {
  CefRefPtr<BrowserImpl> self(this);
  TaskLoop* ui = &services_.ui;
  // Reader thread: the answer only hands the load to the UI thread.
  commands::AfterPendingCommands(*session_, [self, ui] {
    ui->Post([self] { self->Navigate(std::string(), self->start_url_); });
  });
}

void BrowserImpl::Navigate(const std::string& frame_id, const std::string& url) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!session_ || closing() || url.empty()) return;
  // Another scheme would start another program; the framework starts none by default.
  if (!IsWebAddress(url)) return;
  commands::Navigate(*session_, url, frame_id);
}

void BrowserImpl::NavigateFrame(CefRefPtr<FrameImpl> frame, const std::string& url) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!session_ || closing() || url.empty() || !frame->IsValid()) return;
  // Another scheme would start another program; the framework starts none by default.
  if (!IsWebAddress(url)) return;
  const std::string held_by = frame->session_id();
  if (frame->IsMain() || held_by.empty()) {
    commands::Navigate(*session_, url, frame->IsMain() ? std::string() : frame->id());
    return;
  }
  commands::Navigate(devtools::Session(services_.connection, held_by), url, frame->id());
}

void BrowserImpl::RequestClose(bool force) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (closing()) return;
  if (!created()) {
    // Closed as soon as it exists: the client sees the whole life, as with the framework.
    life_ = BrowserLife::kWaitingToClose;
    return;
  }
  life_ = BrowserLife::kCloseAsked;
  if (force) {
    commands::CloseTarget(services_.connection, target_id_);
  } else {
    // Lets the page's beforeunload handlers run.
    commands::ClosePage(*session_);
  }
}

bool BrowserImpl::TryClose() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (closing()) return true;
  if (life_ != BrowserLife::kCloseAsked) RequestClose(/*force=*/false);
  return false;
}

void BrowserImpl::SetFocus(bool focus) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!focus || closing()) return;
  if (native_window_ != 0) services_.windows.Activate(native_window_);
  // The page stays in front in its one window until the window loses the focus.
  if (session_ && !std::exchange(page_in_front_, true)) commands::BringToFront(*session_);
}

void BrowserImpl::OnNativeFocus() {
  CEFRT_REQUIRE_UI(services_.ui);
  window_focused_ = true;
  if (created()) TellGotFocus();
}

void BrowserImpl::TellGotFocus() {
  if (closing()) return;
  if (CefRefPtr<CefFocusHandler> handler = client_ ? client_->GetFocusHandler() : nullptr) {
    handler->OnGotFocus(this);
  }
}

void BrowserImpl::OnNativeWindowDestroyed() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (closing()) return;
  CefRefPtr<BrowserImpl> self(this);
  services_.ui.PostDelayed([self] { self->WindowDestroyedFromOutside(); }, kWindowGoneGraceMs);
}

void BrowserImpl::WindowDestroyedFromOutside() {
  if (closing()) return;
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
  if (closing()) return;
  CefRefPtr<BrowserImpl> self(this);  // the registry lets go of us below
  if (!created()) {
    FinishClose(/*before_close=*/false);
    return;
  }
  life_ = BrowserLife::kEngineClosed;
  if (RunDoClose()) {
    life_ = BrowserLife::kAwaitingOwner;
    return;
  }
  if (owner_) owner_->OnBrowserClosing(self);
  FinishClose(/*before_close=*/true);
}

void BrowserImpl::OnFrameSessionGone(const std::string& session_id) {
  CEFRT_REQUIRE_UI(services_.ui);
  frame_events_.OnSessionGone(session_id);
  hook_reports_->OnSessionGone(session_id);
}

void BrowserImpl::OnPageTitle(const std::string& title, const std::string& url) {
  CEFRT_REQUIRE_UI(services_.ui);
  frame_events_.OnEngineTitle(title, url);
}

void BrowserImpl::OnOwnerClosed() {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!awaiting_owner_close()) return;
  CefRefPtr<BrowserImpl> self(this);
  FinishClose(/*before_close=*/true);
}

void BrowserImpl::FinishClose(bool before_close) {
  CefRefPtr<BrowserImpl> self(this);
  hang_watch_.Stop();
  life_ = before_close ? BrowserLife::kClosed : BrowserLife::kDiscarded;
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
    if (before_close) handler->OnBeforeClose(self);
  }
  DropFrames();
  if (BrowserOwner* owner = owner_) {
    owner_ = nullptr;
    owner->OnBrowserDestroyed(self);
  }
  services_.keys.Forget(identifier_);
  services_.browsers.Forget(this);
  if (created() && services_.browsers.empty() && services_.on_all_gone) services_.on_all_gone();
}

void BrowserImpl::DropFrames() {
  frames_.Clear();
}

bool BrowserImpl::FromPage(const devtools::Event& event) const {
  return !closing() && IsPageSession(event.session_id);
}

void BrowserImpl::OnFrameNavigated(const devtools::Event& event) {
  if (lifecycle_held_) {
    held_events_.push_back(event);
    return;
  }
  const nlohmann::json& frame = devtools::ObjectField(event.params, "frame");
  const std::string url = devtools::StringField(frame, "url");
  if (FromPage(event) && !frame.contains("parentId") && url != services_.placeholder_url) {
    main_frame_id_ = devtools::StringField(frame, "id");
    frames_.SetMainId(main_frame_id_, session_->id());
    // The placeholder must not be reachable with Back: the history is reset once the first
    // document has loaded (before that the engine may refuse, the page being in transition).
    if (!has_document_.exchange(true)) history_reset_pending_ = true;
  }
  frame_events_.OnFrameNavigated(event);
  if (url != services_.placeholder_url) {
    hook_reports_->OnDocument(devtools::Session(services_.connection, event.session_id),
                              devtools::StringField(frame, "id"));
  }
}

void BrowserImpl::OnLifecycleEvent(const devtools::Event& event) {
  if (lifecycle_held_) {
    held_events_.push_back(event);
    return;
  }
  const std::string frame_id = devtools::StringField(event.params, "frameId");
  if (devtools::StringField(event.params, "name") != "load" ||
      !frame_events_.AwaitsStatus(frame_id)) {
    return TakeLifecycleEvent(event);
  }
  // The commits and lifecycle events after it wait too, so that each is taken in the state
  // the engine sent it in.
  lifecycle_held_ = true;
  hook_reports_->AfterReports(devtools::Session(services_.connection, event.session_id), frame_id,
                              [this, event] {
                                if (!closing()) TakeLifecycleEvent(event);
                                lifecycle_held_ = false;
                                TakeHeldEvents();
                              });
}

void BrowserImpl::TakeHeldEvents() {
  while (!lifecycle_held_ && !held_events_.empty() && !closing()) {
    const devtools::Event next = std::move(held_events_.front());
    held_events_.pop_front();
    if (next.method == "Page.frameNavigated") {
      OnFrameNavigated(next);
    } else {
      OnLifecycleEvent(next);
    }
  }
}

void BrowserImpl::TakeLifecycleEvent(const devtools::Event& event) {
  frame_events_.OnLifecycleEvent(event);
  if (!FromPage(event)) return;
  // The browser's loading state is the main frame's; before its first commit its id is the
  // page's target id.
  const std::string frame_id = devtools::StringField(event.params, "frameId");
  const std::string& main = main_frame_id_.empty() ? target_id_ : main_frame_id_;
  if (!frame_id.empty() && frame_id != main) return;
  const std::string name = devtools::StringField(event.params, "name");
  if (name == "init" && !loading_.exchange(true)) ReportLoadingState(true);
  if (name != "load") return;
  if (loading_.exchange(false)) ReportLoadingState(false);
  if (std::exchange(history_reset_pending_, false)) commands::ResetNavigationHistory(*session_);
}

void BrowserImpl::ReportLoadingState(bool loading) {
  if (!created()) return;
  if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
    // The history is not asked of the engine here: going back and forth reports false.
    handler->OnLoadingStateChange(this, loading, false, false);
  }
}

void BrowserImpl::OnDialogOpening(const devtools::Event& event) {
  // The page's scripts wait for the dialog: the key hook cannot run meanwhile.
  ++dialogs_open_;
  if (FromPage(event) && devtools::StringField(event.params, "type") == "beforeunload") {
    unload_dialog_open_ = true;
  }
}

void BrowserImpl::OnDialogClosed(const devtools::Event& event) {
  if (dialogs_open_ > 0) --dialogs_open_;
  if (!FromPage(event) || !unload_dialog_open_) return;
  unload_dialog_open_ = false;
  const auto result = event.params.is_object() ? event.params.find("result") : event.params.end();
  const bool leave = event.params.is_object() && result != event.params.end() &&
                     result->is_boolean() && result->get<bool>();
  // The user stayed: the next TryCloseBrowser asks the engine again.
  if (!leave && life_ == BrowserLife::kCloseAsked) life_ = BrowserLife::kOpen;
}

void BrowserImpl::OnHookEvent(const devtools::Event& event) {
  if (closing()) return;
  if (event.method == "Runtime.bindingCalled") return OnBindingCalled(event);
  if (event.method == "Runtime.executionContextCreated") frame_events_.OnContextCreated(event);
  if (event.method == "Runtime.executionContextDestroyed") frame_events_.OnContextDestroyed(event);
}

void BrowserImpl::OnBindingCalled(const devtools::Event& event) {
  report_routes_.Deliver(this, created(), event);
}

ReportRoutes BrowserImpl::MakeReportRoutes() {
  std::vector<ReportRoute> routes = services_.report_routes;
  routes.push_back(
      {kPageObserverBinding, /*before_creation=*/true,
       [this](CefRefPtr<CefBrowser>, const devtools::Event& event) { OnPageReport(event); }});
  return ReportRoutes(routes);
}

void BrowserImpl::OnPageReport(const devtools::Event& event) {
  if (std::optional<PageReport> report = ReadPageReport(event)) {
    frame_events_.OnPageReport(event, *report);
  }
}

HangWatch::Hooks BrowserImpl::HangHooks() {
  HangWatch::Hooks hooks;
  hooks.probe = [this](std::function<void()> answered) {
    if (session_ && !closing()) commands::PingRenderer(*session_, std::move(answered));
  };
  hooks.may_answer = [this] { return dialogs_open_ == 0; };
  hooks.unresponsive = [this] { TellUnresponsive(); };
  hooks.responsive = [this] { TellResponsive(); };
  return hooks;
}

void BrowserImpl::TellUnresponsive() {
  if (closing()) return;
  CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
  CefRefPtr<BrowserImpl> self(this);
  // No handler, or false: the framework's default, an indefinite wait.
  if (handler) {
    handler->OnRenderProcessUnresponsive(self, new UnresponsiveCallbackImpl(self, ++notice_));
  }
}

void BrowserImpl::TellResponsive() {
  ++notice_;  // a late answer to the notice no longer acts
  if (closing()) return;
  CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
  if (handler) handler->OnRenderProcessResponsive(this);
}

void BrowserImpl::OnUnresponsiveAnswer(uint64_t notice, bool terminate) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (notice != notice_ || closing()) return;
  if (terminate) {
    ++notice_;
    EndRenderer();
  } else {
    hang_watch_.Rearm();
  }
}

void BrowserImpl::EndRenderer() {
  if (!session_) return;
  // Page.crash: the engine carries it out even while the page's script spins. A renderer
  // that has not ended after the grace is killed by its processes.
  commands::CrashRenderer(*session_);
  CefRefPtr<BrowserImpl> self(this);
  const uint64_t ends_before = renderer_ends_;
  services_.ui.PostDelayed(
      [self, ends_before] {
        if (self->renderer_ends_ != ends_before || self->closing()) return;
        if (!self->services_.end_renderers) return;
        Complain("the page's renderer did not end when asked to; its processes are killed");
        self->services_.end_renderers();
      },
      services_.renderer_end_grace_ms);
}

void BrowserImpl::OnRendererEnded(const std::string& status, int error_code) {
  CEFRT_REQUIRE_UI(services_.ui);
  if (!created() || closing()) return;
  ++renderer_ends_;
  ++notice_;
  hang_watch_.RendererEnded();
  // The engine would draw its own page over the crashed one, with links out: a blank page
  // takes its place.
  commands::Navigate(*session_, "about:blank");
  const RendererEnd end = ReadRendererEnd(status, error_code);
  CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
  if (handler) {
    handler->OnRenderProcessTerminated(this, end.status, end.error_code, end.description);
  }
}

}  // namespace cefrt
