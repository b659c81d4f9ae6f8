#include "cef/browser/browser_context.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "cef/browser/browser_impl.h"
#include "cef/browser/context_menu_hook.h"
#include "cef/common/logging_settings.h"
#include "cef/engine/signal_watcher.h"
#include "include/base/cef_logging.h"
#include "include/cef_command_line.h"

namespace cefrt {

namespace {

// The engine's first page: the one chrome-less window opens on it, and the start address is
// loaded once the user agent and the client hints are set, so that no request goes out with
// the engine's own.
constexpr char kPlaceholderUrl[] = "data:text/html,<title></title>";
constexpr auto kStartupTimeout = std::chrono::milliseconds(30000);
constexpr int64_t kWindowGoneGraceMs = 300;
constexpr auto kEngineStartTimeout = std::chrono::milliseconds(20000);

BrowserContext* g_context = nullptr;

// Commands whose failure changes nothing (a target that has gone meanwhile, a domain a worker
// lacks) get this reply callback, so they are not reported.
void IgnoreReply(devtools::Reply) {}

std::string SettingsError(const CefSettings& settings) {
  if (settings.size != sizeof(CefSettings)) {
    return "CefSettings.size is " + std::to_string(settings.size) + ", expected " +
           std::to_string(sizeof(CefSettings)) + "; rebuild against this runtime's headers";
  }
  if (settings.multi_threaded_message_loop || settings.external_message_pump) {
    return "this runtime runs the message loop on the main thread only; leave "
           "multi_threaded_message_loop and external_message_pump at 0";
  }
  if (settings.windowless_rendering_enabled) {
    return "this runtime has no windowless rendering; leave windowless_rendering_enabled at 0";
  }
  if (settings.remote_debugging_port != 0) {
    return "this runtime never opens a debugging port; leave remote_debugging_port at 0";
  }
  if (!settings.cache_path.empty()) {
    return "this runtime keeps profiles in memory only; leave cache_path empty";
  }
  return std::string();
}

int MinLogLevel(cef_log_severity_t severity) {
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      return -1;
    case LOGSEVERITY_WARNING:
      return 1;
    case LOGSEVERITY_ERROR:
      return 2;
    case LOGSEVERITY_FATAL:
      return 3;
    case LOGSEVERITY_DISABLE:
      return 4;
    default:
      return 0;
  }
}

std::map<std::string, std::string> SwitchesOf(CefRefPtr<CefCommandLine> command_line) {
  std::map<std::string, std::string> out;
  if (!command_line) return out;
  CefCommandLine::SwitchMap switches;
  command_line->GetSwitches(switches);
  for (const auto& [name, value] : switches) out[name.ToString()] = value.ToString();
  return out;
}

}  // namespace

BrowserContext* GetContext() {
  return g_context;
}

const char* ProgramName() {
  return program_invocation_short_name;
}

void Complain(const std::string& message) {
  const std::string line = std::string(ProgramName()) + ": " + message + "\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
}

std::unique_ptr<BrowserContext> BrowserContext::Create(const CefSettings& settings,
                                                       CefRefPtr<CefApp> app,
                                                       CefRefPtr<CefCommandLine> command_line,
                                                       std::string* error) {
  *error = SettingsError(settings);
  if (!error->empty()) return nullptr;
  std::string binary = FindEngineBinary(error);
  if (binary.empty()) return nullptr;

  EngineConfig config;
  config.locale = settings.locale.ToString();
  config.accept_languages = settings.accept_language_list.ToString();
  config.no_sandbox = settings.no_sandbox || geteuid() == 0;
  UserAgent user_agent =
      MakeUserAgent(settings.user_agent.ToString(), settings.user_agent_product.ToString());
  config.user_agent = user_agent.header;
  SetMinLogLevel(MinLogLevel(settings.log_severity));

  std::unique_ptr<BrowserContext> context(
      new BrowserContext(app, std::move(binary), std::move(config), std::move(user_agent)));
  if (!settings.command_line_args_disabled) {
    context->passed_on_switches_ = SwitchesOf(command_line);
  }
  // Before any other thread starts, so that they all inherit the blocked signals.
  BrowserContext* raw = context.get();
  context->signals_ = std::make_unique<SignalWatcher>([raw](int sig) { raw->EmergencyExit(sig); });
  context->x11_ = x11::X11Services::Open(error);
  if (!context->x11_) return nullptr;
  context->x11_->SetConnectionLostHandler([raw] {
    raw->ui_.Post(
        [raw] { raw->EngineEndedUnexpectedly("the connection to the X display was lost"); });
  });
  context->io_thread_ = std::make_unique<TaskThread>();
  signal(SIGPIPE, SIG_IGN);
  if (!context->LaunchEngine(error)) {
    context->Shutdown();
    return nullptr;
  }
  g_context = raw;
  return context;
}

BrowserContext::BrowserContext(CefRefPtr<CefApp> app, std::string engine_binary,
                               EngineConfig config, UserAgent user_agent)
    : app_(app),
      engine_binary_(std::move(engine_binary)),
      config_(std::move(config)),
      user_agent_(std::move(user_agent)) {}

BrowserContext::~BrowserContext() {
  if (g_context == this) g_context = nullptr;
}

void BrowserContext::RunMessageLoop() {
  if (!context_initialized_) {
    context_initialized_ = true;
    ui_.Post([this] {
      CefRefPtr<CefBrowserProcessHandler> handler =
          app_ ? app_->GetBrowserProcessHandler() : nullptr;
      if (handler) handler->OnContextInitialized();
    });
  }
  ui_.Run();
}

CefRefPtr<BrowserImpl> BrowserContext::CreateBrowser(const BrowserCreateParams& params,
                                                     BrowserOwner* owner) {
  CefRefPtr<BrowserImpl> browser(new BrowserImpl(this, next_browser_id_++, params.client,
                                                 params.runtime_style, params.url,
                                                 /*is_popup=*/false, owner));
  browsers_.push_back(browser);

  if (first_browser_made_) {
    Complain("this runtime shows one browser window per process; the browser for " + params.url +
             " was not created");
  }
  if (first_browser_made_ || engine_ended_unexpectedly_) {
    // The browser closes before it was ever created, which ends the loop of a client that
    // quits when its last browser has gone.
    ui_.Post([browser] { browser->OnEngineClosed(); });
    return browser;
  }
  first_browser_made_ = true;
  // The engine's window and page are there or on their way; the browser takes them over
  // later, as creation is asynchronous.
  ui_.Post([this, browser] { AdoptEngineWindow(browser); });
  return browser;
}

void BrowserContext::AdoptEngineWindow(CefRefPtr<BrowserImpl> browser) {
  if (browser->closing()) return;
  if (spare_page_) {
    BindPage(browser.get(), *spare_page_, spare_target_id_);
    spare_page_.reset();
  }
  if (spare_window_) {
    browser->SetNativeWindow(std::exchange(spare_window_, 0));
  }
  FinishCreation(browser.get());
}

void BrowserContext::FinishCreation(BrowserImpl* browser) {
  browser->MaybeFinishCreation();
  if (browser->attached() && browser->native_window() != 0 && engine_watch_) {
    engine_watch_->FirstWindowShown();
  }
}

void BrowserContext::BindPage(BrowserImpl* browser, const devtools::Session& session,
                              const std::string& target_id) {
  auto it = sessions_.find(session.id());
  if (it != sessions_.end()) it->second.owner = browser->GetIdentifier();
  browser->AttachTarget(session, target_id);
  // Before the start address loads, so that its first document already has the hook.
  if (WantsContextMenus(browser->client())) InstallContextMenuHook(session);
  browser->Navigate(std::string(), browser->start_url());
}

bool BrowserContext::LaunchEngine(std::string* error) {
  EngineConfig config = config_;
  config.app_url = kPlaceholderUrl;
  {
    std::lock_guard<std::mutex> lock(engine_mu_);
    engine_ = Engine::Spawn(engine_binary_, config, passed_on_switches_, error);
  }
  if (!engine_) return false;
  if (!engine_->dropped_switches().empty()) {
    std::string names;
    for (const std::string& name : engine_->dropped_switches()) {
      names += (names.empty() ? "" : " ") + name;
    }
    Complain("switches kept from the engine: " + names);
  }
  devtools::Connection& connection = engine_->connection();
  RegisterEvents(connection);
  engine_watch_ = std::make_unique<EngineWatch>(
      *engine_,
      [this](EngineWatch::Task task, int64_t delay_ms) {
        ui_.PostDelayed(std::move(task), delay_ms);
      },
      [this](const std::string& why) { EngineEndedUnexpectedly(why); }, kStartupTimeout);
  x11_->WatchClientWindowsOf(engine_->pid(), [this](x11::WindowId window) {
    ui_.Post([this, window] { OnEngineWindow(window); });
  });
  if (!engine_->Start(kEngineStartTimeout, error)) return false;
  connection.Send("Target.setDiscoverTargets", {{"discover", true}});
  connection.Send("Target.setAutoAttach",
                  {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
  return true;
}

void BrowserContext::RouteToUi(devtools::Connection& connection, const char* method,
                               void (BrowserContext::*handler)(const devtools::Event&)) {
  // Reader thread: hand the event to the UI thread, in arrival order.
  connection.On(method, [this, handler](const devtools::Event& event) {
    ui_.Post([this, handler, event] { (this->*handler)(event); });
  });
}

void BrowserContext::RegisterEvents(devtools::Connection& connection) {
  RouteToUi(connection, "Target.attachedToTarget", &BrowserContext::OnAttachedToTarget);
  RouteToUi(connection, "Target.detachedFromTarget", &BrowserContext::OnDetachedFromTarget);
  RouteToUi(connection, "Target.targetDestroyed", &BrowserContext::OnTargetDestroyed);
  RouteToUi(connection, "Page.frameNavigated", &BrowserContext::OnFrameNavigated);
  RouteToUi(connection, "Page.lifecycleEvent", &BrowserContext::OnLifecycleEvent);
  RouteToUi(connection, "Runtime.bindingCalled", &BrowserContext::OnBindingCalled);
}

void BrowserContext::StartSession(const devtools::Session& session, const std::string& type,
                                  bool hook_context_menus) {
  const bool has_frames = type == "page" || type == "iframe";
  if (has_frames) {
    if (user_agent_.overridden()) {
      session.Send("Emulation.setUserAgentOverride",
                   {{"userAgent", user_agent_.header}, {"userAgentMetadata", user_agent_.metadata}},
                   IgnoreReply);
    }
    session.Send("Page.enable", {}, IgnoreReply);
    session.Send("Page.setLifecycleEventsEnabled", {{"enabled", true}}, IgnoreReply);
    // Out-of-process frames and workers of this target attach (and wait) as well.
    session.Send("Target.setAutoAttach",
                 {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}},
                 IgnoreReply);
    if (hook_context_menus) InstallContextMenuHook(session);
  }
  session.Send("Runtime.runIfWaitingForDebugger", {}, IgnoreReply);
}

void BrowserContext::OnAttachedToTarget(const devtools::Event& event) {
  if (!engine_) return;
  const std::string session_id = devtools::StringField(event.params, "sessionId");
  const nlohmann::json& info = devtools::ObjectField(event.params, "targetInfo");
  const std::string type = devtools::StringField(info, "type");
  const std::string target_id = devtools::StringField(info, "targetId");
  const std::string opener = devtools::StringField(info, "openerId");
  devtools::Session session(engine_->connection(), session_id);
  // A frame in a process of its own belongs to the browser of the session it attached from.
  BrowserImpl* owner = type == "iframe" ? FindOwner(event.session_id) : nullptr;
  sessions_.emplace(session_id, AttachedSession{session, owner ? owner->GetIdentifier() : 0});
  StartSession(session, type, owner && WantsContextMenus(owner->client()));

  if (type != "page" || !opener.empty()) return;
  auto it = std::find_if(browsers_.begin(), browsers_.end(), [](const auto& browser) {
    return !browser->attached() && !browser->closing();
  });
  if (it != browsers_.end()) {
    BindPage(it->get(), session, target_id);
    FinishCreation(it->get());
  } else if (!spare_page_ && !first_browser_made_) {
    // The engine's first page, before the client has asked for its browser.
    spare_page_ = session;
    spare_target_id_ = target_id;
  }
}

void BrowserContext::OnDetachedFromTarget(const devtools::Event& event) {
  const std::string session_id = devtools::StringField(event.params, "sessionId");
  if (BrowserImpl* browser = FindBySession(session_id)) browser->OnEngineClosed();
  if (spare_page_ && spare_page_->id() == session_id) spare_page_.reset();
  sessions_.erase(session_id);
}

void BrowserContext::OnTargetDestroyed(const devtools::Event& event) {
  if (BrowserImpl* browser = FindByTarget(devtools::StringField(event.params, "targetId"))) {
    browser->OnEngineClosed();
  }
}

void BrowserContext::OnFrameNavigated(const devtools::Event& event) {
  BrowserImpl* browser = FindBySession(event.session_id);
  const nlohmann::json& frame = devtools::ObjectField(event.params, "frame");
  if (!browser || frame.contains("parentId")) return;
  const std::string url = devtools::StringField(frame, "url");
  if (url == kPlaceholderUrl) return;
  const bool first_document = !browser->HasDocument();
  browser->OnMainFrameNavigated(devtools::StringField(frame, "id"), url);
  if (first_document) {
    // The placeholder must not be reachable with Back.
    auto it = sessions_.find(event.session_id);
    if (it != sessions_.end()) {
      it->second.session.Send("Page.resetNavigationHistory", {}, IgnoreReply);
    }
  }
}

void BrowserContext::OnLifecycleEvent(const devtools::Event& event) {
  BrowserImpl* browser = FindBySession(event.session_id);
  if (!browser) return;
  const std::string name = devtools::StringField(event.params, "name");
  if (name == "init") browser->OnLoadingChanged(true);
  if (name == "load") browser->OnLoadingChanged(false);
}

void BrowserContext::OnBindingCalled(const devtools::Event& event) {
  if (!IsContextMenuReport(event)) return;
  BrowserImpl* browser = FindOwner(event.session_id);
  if (!browser || browser->closing()) return;
  if (DispatchContextMenu(browser, event) && !told_menus_unshown_) {
    told_menus_unshown_ = true;
    Complain("context menus with items are not drawn by this runtime; none was shown");
  }
}

void BrowserContext::OnEngineWindow(x11::WindowId window) {
  if (FindByWindow(window) || window == spare_window_) return;
  x11::WindowCallbacks callbacks;
  callbacks.on_destroyed = [this, window] {
    ui_.Post([this, window] { OnNativeWindowDestroyed(window); });
  };
  callbacks.on_focus_in = [this, window] { ui_.Post([this, window] { OnNativeFocus(window); }); };
  x11_->Watch(window, std::move(callbacks));

  auto it = std::find_if(browsers_.begin(), browsers_.end(), [](const auto& browser) {
    return browser->native_window() == 0 && !browser->closing();
  });
  if (it != browsers_.end()) {
    (*it)->SetNativeWindow(window);
    FinishCreation(it->get());
  } else if (!spare_window_ && !first_browser_made_) {
    spare_window_ = window;
  }
}

void BrowserContext::OnNativeWindowDestroyed(x11::WindowId window) {
  if (window == spare_window_) spare_window_ = 0;
  BrowserImpl* browser = FindByWindow(window);
  if (!browser || browser->closing()) return;
  // An engine that dies takes its windows with it, and the X server may tell us before the
  // pipe does: give the pipe a moment to speak first.
  CefRefPtr<BrowserImpl> pending(browser);
  ui_.PostDelayed([this, pending] { OnWindowDestroyedFromOutside(pending); }, kWindowGoneGraceMs);
}

void BrowserContext::OnWindowDestroyedFromOutside(CefRefPtr<BrowserImpl> browser) {
  if (browser->closing()) return;
  // The engine keeps the page without a window: close it too.
  const std::string target_id = browser->target_id();
  browser->OnEngineClosed();
  if (engine_ && !target_id.empty()) {
    engine_->connection().Send("Target.closeTarget", {{"targetId", target_id}}, {}, IgnoreReply);
  }
}

void BrowserContext::OnNativeFocus(x11::WindowId window) {
  if (BrowserImpl* browser = FindByWindow(window)) browser->OnNativeFocus();
}

void BrowserContext::EngineEndedUnexpectedly(const std::string& why) {
  if (engine_ended_unexpectedly_) return;
  engine_ended_unexpectedly_ = true;
  exit_code_ = 1;
  Complain(why);
  CloseAllBrowsers();
}

void BrowserContext::CloseAllBrowsers() {
  // Copy: closing a browser changes the list.
  std::vector<CefRefPtr<BrowserImpl>> browsers = browsers_;
  for (const auto& browser : browsers) {
    if (!browser->closing()) browser->OnEngineClosed();
  }
}

void BrowserContext::ForgetBrowser(BrowserImpl* browser) {
  browsers_.erase(std::remove_if(browsers_.begin(), browsers_.end(),
                                 [browser](const auto& b) { return b.get() == browser; }),
                  browsers_.end());
  // With the last browser gone, the engine's end is the close that follows, not a failure.
  if (browsers_.empty() && first_browser_made_ && engine_watch_) engine_watch_->ShuttingDown();
}

void BrowserContext::KeepAlive(CefRefPtr<CefBaseRefCounted> object) {
  kept_alive_.push_back(object);
}

void BrowserContext::Release(CefBaseRefCounted* object) {
  // Take it out first: releasing may run destructors that call back into the context.
  auto it = std::find_if(kept_alive_.begin(), kept_alive_.end(),
                         [object](const auto& kept) { return kept.get() == object; });
  if (it == kept_alive_.end()) return;
  CefRefPtr<CefBaseRefCounted> released = *it;
  kept_alive_.erase(it);
}

BrowserImpl* BrowserContext::FindBySession(const std::string& session_id) {
  for (const auto& browser : browsers_) {
    if (browser->attached() && browser->session_id() == session_id) return browser.get();
  }
  return nullptr;
}

BrowserImpl* BrowserContext::FindOwner(const std::string& session_id) {
  auto it = sessions_.find(session_id);
  return it == sessions_.end() ? nullptr : FindById(it->second.owner);
}

BrowserImpl* BrowserContext::FindById(int identifier) {
  for (const auto& browser : browsers_) {
    if (browser->GetIdentifier() == identifier) return browser.get();
  }
  return nullptr;
}

BrowserImpl* BrowserContext::FindByTarget(const std::string& target_id) {
  for (const auto& browser : browsers_) {
    if (!target_id.empty() && browser->target_id() == target_id) return browser.get();
  }
  return nullptr;
}

BrowserImpl* BrowserContext::FindByWindow(x11::WindowId window) {
  for (const auto& browser : browsers_) {
    if (browser->native_window() == window) return browser.get();
  }
  return nullptr;
}

int BrowserContext::Shutdown() {
  shutting_down_ = true;
  if (engine_watch_) engine_watch_->ShuttingDown();
  // Nothing of the client runs after the loop has ended.
  ui_.Stop();
  if (engine_) engine_->Close();
  io_thread_.reset();
  x11_.reset();
  sessions_.clear();
  spare_page_.reset();
  for (const auto& browser : browsers_) browser->DropFrames();
  browsers_.clear();
  std::vector<CefRefPtr<CefBaseRefCounted>> kept;
  kept.swap(kept_alive_);
  kept.clear();
  engine_watch_.reset();
  {
    std::lock_guard<std::mutex> lock(engine_mu_);
    engine_.reset();
  }
  signals_.reset();
  return engine_ended_unexpectedly_ ? exit_code_ : 0;
}

void BrowserContext::EmergencyExit(int signal) {
  shutting_down_ = true;
  Complain(std::string("stopped by signal ") + std::to_string(signal) + "; closing the engine");
  std::lock_guard<std::mutex> lock(engine_mu_);
  if (engine_) engine_->Kill();
  _exit(128 + signal);
}

}  // namespace cefrt
