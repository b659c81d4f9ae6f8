#include "cef/browser/browser_context.h"

#include <signal.h>
#include <unistd.h>

#include "cef/browser/settings_check.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "cef/common/logging_settings.h"
#include "cef/devtools/commands.h"
#include "cef/engine/machine_policies.h"
#include "cef/engine/renderer_processes.h"
#include "cef/engine/signal_watcher.h"
#include "cef/engine/switch_values.h"

namespace cefrt {

namespace {

// The engine's first page: the one chrome-less window opens on it, and the start address is
// loaded once the user agent and the client hints are set, so that no request goes out with
// the engine's own.
constexpr char kPlaceholderUrl[] = "data:text/html,<title></title>";
constexpr auto kStartupTimeout = std::chrono::milliseconds(30000);
constexpr auto kEngineStartTimeout = std::chrono::milliseconds(20000);

}  // namespace

std::shared_ptr<BrowserContext> BrowserContext::Create(const CefSettings& settings,
                                                       CefRefPtr<CefApp> app,
                                                       CefRefPtr<CefCommandLine> command_line,
                                                       std::string* error, int* exit_code) {
  *exit_code = 1;
  PassedSwitches passed_on;
  if (!CheckDeployment(settings, command_line, &passed_on, error, exit_code)) return nullptr;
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
  context->passed_on_switches_ = std::move(passed_on);
  // Before any other thread starts, so that they all inherit the blocked signals.
  BrowserContext* raw = context.get();
  context->signals_ = std::make_unique<SignalWatcher>([raw](int sig) { raw->EmergencyExit(sig); });
  signal(SIGPIPE, SIG_IGN);
  // The engine boots for some 250 ms before it serves the pipe: the rest is set up meanwhile.
  if (!context->SpawnEngine(error) || !context->OpenDisplay(error) ||
      !context->ConnectEngine(error)) {
    context->Shutdown();
    return nullptr;
  }
  return context;
}

bool BrowserContext::CheckDeployment(const CefSettings& settings,
                                     CefRefPtr<CefCommandLine> command_line,
                                     PassedSwitches* passed_on, std::string* error,
                                     int* exit_code) {
  *error = SettingsError(settings);
  if (!error->empty()) return false;
  if (!settings.command_line_args_disabled) *passed_on = SwitchesOf(command_line);
  *error = DeploymentValuesError(*passed_on);
  if (error->empty()) *error = MachinePoliciesError();
  if (!error->empty()) *exit_code = kRefusedDeployment;
  return error->empty();
}

bool BrowserContext::OpenDisplay(std::string* error) {
  x11_ = x11::X11Services::Open(error);
  io_thread_ = std::make_unique<TaskThread>();
  if (!x11_) return false;
  windows_ = std::make_unique<X11WindowSystem>(*x11_);
  guard_ = std::make_unique<x11::WindowGuard>(*x11_, [this](x11::WindowId window) {
    ui_.Post([this, window] {
      if (browsers_) browsers_->popups().OnWindowKeptAway(window);
    });
  });
  x11_->SetConnectionLostHandler([this] {
    ui_.Post([this] { EngineEndedUnexpectedly("the connection to the X display was lost"); });
  });
  return true;
}

BrowserContext::BrowserContext(CefRefPtr<CefApp> app, std::string engine_binary,
                               EngineConfig config, UserAgent user_agent)
    : app_(app),
      engine_binary_(std::move(engine_binary)),
      config_(std::move(config)),
      user_agent_(std::move(user_agent)) {}

BrowserContext::~BrowserContext() = default;

bool BrowserContext::SpawnEngine(std::string* error) {
  EngineConfig config = config_;
  config.app_url = kPlaceholderUrl;
  {
    MutexLock lock(engine_mu_);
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
  return true;
}

bool BrowserContext::ConnectEngine(std::string* error) {
  devtools::Connection& connection = engine_->connection();
  browsers_ = std::make_unique<EngineBrowsers>(ui_, io(), *windows_, connection, user_agent_,
                                               kPlaceholderUrl);
  auto watch = std::make_unique<EngineWatch>(
      *engine_,
      [this](EngineWatch::Task task, int64_t delay_ms) {
        ui_.PostDelayed(std::move(task), delay_ms);
      },
      [this](const std::string& why) { EngineEndedUnexpectedly(why); }, kStartupTimeout);
  {
    // The signal thread reaches the watch too.
    MutexLock lock(engine_mu_);
    engine_watch_ = std::move(watch);
  }
  // A browser with its page and window ends the start-up timeout; with the last one gone, the
  // engine's end is the close that follows, not a failure.
  browsers_->services().on_created = [this] { engine_watch_->FirstWindowShown(); };
  browsers_->services().on_all_gone = [this] { engine_watch_->ShuttingDown(); };
  browsers_->services().end_renderers = [pid = engine_->pid()] { KillRenderers(pid); };
  x11_->SetKeyFilterHandlers(
      browsers_->keys().FilterHandlers(shutting_down_, [this](const std::string& why) {
        EngineEndedUnexpectedly(why);
        engine_->Kill();
      }));
  // The engine shows its first window some 250 ms after its spawn, long after this; a window
  // already there is found all the same.
  x11_->WatchClientWindowsOf(engine_->pid(), [this](x11::WindowId window) {
    // X thread: the grab goes first, before the window is anyone's.
    x11_->FilterKeysOf(window);
    // The first is the one window: any later top-level window of the engine stays unseen.
    guard_->Protect(window);
    ui_.Post([this, window] { browsers_->OnEngineWindow(window); });
  });
  // The browser-wide set-up goes out right behind the first command, so that the engine
  // reads it in the same pass instead of after a round trip.
  return engine_->Start(
      kEngineStartTimeout, [this] { browsers_->Start(); }, error);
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

void BrowserContext::EngineEndedUnexpectedly(const std::string& why) {
  // After a stop by signal the engine's end is the shell's own doing, not news.
  if (engine_ended_unexpectedly_ || shutting_down_) return;
  engine_ended_unexpectedly_ = true;
  exit_code_ = 1;
  Complain(why);
  browsers_->CloseAll();
  // Nothing more can run without the engine, also for a client still waiting for a browser
  // that was never created (it gets no OnBeforeClose).
  ui_.Post([this] { ui_.Quit(); });
}

int BrowserContext::Shutdown() {
  shutting_down_ = true;
  if (engine_watch_) engine_watch_->ShuttingDown();
  // Nothing of the client runs after the loop has ended.
  ui_.Stop();
  if (engine_) engine_->Close();
  // The client's objects go while the IO thread still takes their tasks.
  if (browsers_) browsers_->Clear();
  std::vector<CefRefPtr<CefBaseRefCounted>> kept;
  kept.swap(kept_alive_);
  kept.clear();
  if (io_thread_) io_thread_->Stop();
  guard_.reset();
  x11_.reset();
  {
    MutexLock lock(engine_mu_);
    browsers_.reset();
    engine_watch_.reset();
    engine_.reset();
  }
  signals_.reset();
  // A signal that came during the shutdown decides the exit code, whichever thread ends the
  // process first; the engine is gone by now either way.
  if (const int signal = stopped_by_signal_.load()) _exit(128 + signal);
  return engine_ended_unexpectedly_ ? exit_code_ : 0;
}

// Signal thread.
void BrowserContext::EmergencyExit(int signal) {
  stopped_by_signal_ = signal;
  shutting_down_ = true;
  Complain(std::string("stopped by signal ") + std::to_string(signal) + "; closing the engine");
  MutexLock lock(engine_mu_);
  // Before the kill: the pipe's close that follows is no news.
  if (engine_watch_) engine_watch_->ShuttingDown();
  if (engine_) engine_->Kill();
  _exit(128 + signal);
}

}  // namespace cefrt
