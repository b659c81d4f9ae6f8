#include "cef/browser/browser_context.h"

#include <signal.h>
#include <unistd.h>

#include "cef/browser/settings_check.h"
#include "cef/browser/signal_watcher.h"
#include "cef/browser/thread_check.h"
#include "cef/common/complain.h"
#include "cef/common/logging_settings.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

// The engine's first page: the one chrome-less window opens on it, and the start address is
// loaded once the user agent and the client hints are set, so that no request goes out with
// the engine's own.
constexpr char kPlaceholderUrl[] = "data:text/html,<title></title>";
constexpr int64_t kStartupTimeoutMs = 30000;
constexpr auto kEngineStartTimeout = std::chrono::milliseconds(20000);
constexpr int kExitStatusPolls = 20;
constexpr int64_t kExitStatusPollMs = 25;

}  // namespace

std::shared_ptr<BrowserContext> BrowserContext::Create(const CefSettings& settings,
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

  std::shared_ptr<BrowserContext> context(
      new BrowserContext(app, std::move(binary), std::move(config), std::move(user_agent)));
  if (!settings.command_line_args_disabled) {
    context->passed_on_switches_ = SwitchesOf(command_line);
  }
  // Before any other thread starts, so that they all inherit the blocked signals.
  BrowserContext* raw = context.get();
  context->signals_ = std::make_unique<SignalWatcher>([raw](int sig) { raw->EmergencyExit(sig); });
  context->x11_ = x11::X11Services::Open(error);
  context->io_thread_ = std::make_unique<TaskThread>();
  if (!context->x11_) {
    context->Shutdown();
    return nullptr;
  }
  context->windows_ = std::make_unique<X11WindowSystem>(*context->x11_);
  context->guard_ = std::make_unique<x11::WindowGuard>(*context->x11_, [raw](x11::WindowId window) {
    raw->ui_.Post([raw, window] {
      // A popup's window goes with its page; any other is asked to close, as a window
      // manager would.
      if (raw->layer_ && !raw->layer_->OnEngineWindowKeptAway(window)) {
        raw->x11_->RequestClose(window);
      }
    });
  });
  context->x11_->SetConnectionLostHandler([raw] {
    raw->ui_.Post(
        [raw] { raw->EngineEndedUnexpectedly("the connection to the X display was lost"); });
  });
  signal(SIGPIPE, SIG_IGN);
  if (!context->LaunchEngine(error)) {
    context->Shutdown();
    return nullptr;
  }
  return context;
}

BrowserContext::BrowserContext(CefRefPtr<CefApp> app, std::string engine_binary,
                               EngineConfig config, UserAgent user_agent)
    : app_(app),
      engine_binary_(std::move(engine_binary)),
      config_(std::move(config)),
      user_agent_(std::move(user_agent)) {}

BrowserContext::~BrowserContext() = default;

bool BrowserContext::LaunchEngine(std::string* error) {
  EngineConfig config = config_;
  config.app_url = kPlaceholderUrl;
  {
    std::lock_guard<std::mutex> lock(engine_mu_);
    engine_ = Engine::Spawn(engine_binary_, config, passed_on_switches_, error);
  }
  if (!engine_) return false;
  devtools::Connection& connection = engine_->connection();
  layer_ = std::make_unique<BrowserLayer>(ui_, io(), *windows_, connection, user_agent_,
                                          kPlaceholderUrl);
  connection.OnClosed([this] { ui_.Post([this] { OnConnectionClosed(); }); });
  x11_->WatchClientWindowsOf(engine_->pid(), [this](x11::WindowId window) {
    // The first is the one window: any later top-level window of the engine stays unseen.
    guard_->Protect(window);
    ui_.Post([this, window] { layer_->OnEngineWindow(window); });
  });
  if (!engine_->Start(kEngineStartTimeout, error)) return false;
  layer_->Start();
  return true;
}

void BrowserContext::RunMessageLoop() {
  CEFRT_REQUIRE_UI(ui_);
  if (!context_initialized_) {
    context_initialized_ = true;
    ui_.Post([this] {
      CefRefPtr<CefBrowserProcessHandler> handler =
          app_ ? app_->GetBrowserProcessHandler() : nullptr;
      if (handler) handler->OnContextInitialized();
    });
    ui_.PostDelayed([this] { OnStartupTimeout(); }, kStartupTimeoutMs);
  }
  ui_.Run();
}

void BrowserContext::KeepAlive(CefRefPtr<CefBaseRefCounted> object) {
  CEFRT_REQUIRE_UI(ui_);
  kept_alive_.push_back(object);
}

void BrowserContext::Release(CefBaseRefCounted* object) {
  CEFRT_REQUIRE_UI(ui_);
  // Take it out first: releasing may run destructors that call back into the context.
  for (auto it = kept_alive_.begin(); it != kept_alive_.end(); ++it) {
    if (it->get() != object) continue;
    CefRefPtr<CefBaseRefCounted> released = *it;
    kept_alive_.erase(it);
    return;
  }
}

void BrowserContext::OnConnectionClosed() {
  if (shutting_down_) return;
  // Before the first browser, an ending engine is no close either.
  if (layer_->AnyOpen() || !layer_->first_browser_made()) ReportEngineEnd(kExitStatusPolls);
}

void BrowserContext::ReportEngineEnd(int polls_left) {
  // The pipe closes a moment before the engine is reaped; ask again rather than block.
  std::string how;
  if (engine_->HasExited(&how)) {
    EngineEndedUnexpectedly("the engine (pid " + std::to_string(engine_->pid()) +
                            ") ended unexpectedly: " + how);
  } else if (polls_left > 0) {
    ui_.PostDelayed([this, polls_left] { ReportEngineEnd(polls_left - 1); }, kExitStatusPollMs);
  } else {
    EngineEndedUnexpectedly("the engine closed its control pipe unexpectedly");
    engine_->Kill();
  }
}

void BrowserContext::OnStartupTimeout() {
  if (!layer_->AnyWaiting()) return;
  EngineEndedUnexpectedly("the engine showed no window within " +
                          std::to_string(kStartupTimeoutMs / 1000) + " s");
  engine_->Kill();
}

void BrowserContext::EngineEndedUnexpectedly(const std::string& why) {
  if (engine_ended_unexpectedly_) return;
  engine_ended_unexpectedly_ = true;
  exit_code_ = 1;
  Complain(why);
  layer_->CloseAll();
  // Nothing more can run without the engine, also for a client still waiting for a browser
  // that was never created (it gets no OnBeforeClose).
  ui_.Post([this] { ui_.Quit(); });
}

int BrowserContext::Shutdown() {
  shutting_down_ = true;
  // Nothing of the client runs after the loop has ended.
  ui_.Stop();
  if (engine_) engine_->Close();
  // The client's objects go while the IO thread still takes their tasks.
  if (layer_) layer_->Clear();
  std::vector<CefRefPtr<CefBaseRefCounted>> kept;
  kept.swap(kept_alive_);
  kept.clear();
  io_thread_->Stop();
  guard_.reset();
  x11_.reset();
  {
    std::lock_guard<std::mutex> lock(engine_mu_);
    layer_.reset();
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
