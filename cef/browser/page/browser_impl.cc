#include "cef/browser/page/browser_impl.h"

#include <utility>

#include "cef/browser/hooks/client_hooks.h"
#include "cef/browser/hooks/page_observer_hook.h"
#include "cef/browser/keys/key_gate.h"
#include "cef/browser/page/browser_host_impl.h"
#include "cef/browser/page/browser_registry.h"
#include "cef/browser/page/frame_impl.h"
#include "cef/browser/page/web_address.h"
#include "cef/browser/targets/session_table.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "cef/devtools/commands.h"
#include "cef/devtools/events.h"

namespace cefrt {

namespace {

namespace commands = devtools::commands;

// An engine that dies takes its windows with it, and the X server may tell us before the pipe
// does: the pipe gets this long to speak first.
constexpr int64_t kWindowGoneGraceMs = 300;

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
      main_frame_(new FrameImpl(this, std::string(), nullptr)),
      frame_events_(this, services.placeholder_url),
      hook_reports_(std::make_shared<HookReports>(
          services.ui, [this](const devtools::Event& event) { OnHookEvent(event); })),
      report_routes_(MakeReportRoutes()),
      loads_(*this),
      renderer_health_(*this) {}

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
  return main_frame().get();
}

CefRefPtr<FrameImpl> BrowserImpl::main_frame() const {
  return frames_dropped_ ? nullptr : main_frame_;
}

CefRefPtr<FrameImpl> BrowserImpl::Frame(const std::string& frame_id) {
  CEFRT_REQUIRE_UI(services_.ui);
  return FrameImpl::Of(services_.sessions.FrameOf(frame_id, this));
}

CefRefPtr<IndexedFrame> BrowserImpl::NewFrame(const std::string& frame_id,
                                              CefRefPtr<IndexedFrame> parent, bool main) {
  if (frames_dropped_) return nullptr;
  if (main) return main_frame_;
  // A parent not known here (an out-of-process frame's lives in another session) puts the
  // frame under the main frame.
  return new FrameImpl(this, frame_id, parent ? FrameImpl::Of(parent) : main_frame_);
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
  main_frame_->SetId(target_id_);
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
  renderer_health_.Start();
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
  const std::string held_by = services_.sessions.SessionOfFrame(frame->id());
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
  renderer_health_.Stop();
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
  frames_dropped_ = true;
  services_.sessions.DropFrames(this);
  main_frame_->Detach();
}

bool BrowserImpl::FromPage(const devtools::Event& event) const {
  return !closing() && IsPageSession(event.session_id);
}

void BrowserImpl::OnFrameNavigated(const devtools::Event& event) {
  loads_.OnFrameNavigated(event);
}

void BrowserImpl::OnLifecycleEvent(const devtools::Event& event) {
  loads_.OnLifecycleEvent(event);
}

void BrowserImpl::OnDialogOpening(const devtools::Event& event) {
  // The page's scripts wait for the dialog: the key hook cannot run meanwhile.
  ++dialogs_open_;
  if (FromPage(event) && devtools::ParseJavascriptDialogOpening(event).type == "beforeunload") {
    unload_dialog_open_ = true;
  }
}

void BrowserImpl::OnDialogClosed(const devtools::Event& event) {
  if (dialogs_open_ > 0) --dialogs_open_;
  if (!FromPage(event) || !unload_dialog_open_) return;
  unload_dialog_open_ = false;
  const bool leave = devtools::ParseJavascriptDialogClosed(event).result;
  // The user stayed: the next TryCloseBrowser asks the engine again.
  if (!leave && life_ == BrowserLife::kCloseAsked) life_ = BrowserLife::kOpen;
}

void BrowserImpl::OnHookEvent(const devtools::Event& event) {
  if (closing()) return;
  if (event.method == "Runtime.bindingCalled") return OnBindingCalled(event);
  if (event.method == "Runtime.executionContextCreated") {
    frame_events_.OnContextCreated(event.session_id, devtools::ParseExecutionContextCreated(event));
  }
  if (event.method == "Runtime.executionContextDestroyed") {
    frame_events_.OnContextDestroyed(event.session_id,
                                     devtools::ParseExecutionContextDestroyed(event));
  }
}

void BrowserImpl::OnBindingCalled(const devtools::Event& event) {
  report_routes_.Deliver(this, created(), event);
}

ReportRoutes BrowserImpl::MakeReportRoutes() {
  std::vector<ReportRoute> routes = services_.report_routes;
  routes.push_back({kPageObserverBinding, /*before_creation=*/true,
                    [this](CefRefPtr<CefBrowser>, const std::string& session_id,
                           const devtools::BindingCalled& binding) {
                      if (std::optional<PageReport> report = ReadPageReport(binding)) {
                        frame_events_.OnPageReport(session_id, *report);
                      }
                    }});
  return ReportRoutes(routes);
}

void BrowserImpl::OnRendererEnded(const std::string& status, int error_code) {
  renderer_health_.OnEnded(status, error_code);
}

void BrowserImpl::OnUnresponsiveAnswer(uint64_t notice, bool terminate) {
  renderer_health_.OnUnresponsiveAnswer(notice, terminate);
}

}  // namespace cefrt
