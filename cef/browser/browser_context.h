// The runtime's one context: it sets the process up (signals, display, IO thread, engine) and
// owns everything that runs: the UI loop, the engine and its connection, the X services and
// the browsers. Created by CefInitialize, ended by CefShutdown.
#ifndef CEF_BROWSER_BROWSER_CONTEXT_H_
#define CEF_BROWSER_BROWSER_CONTEXT_H_

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cef/browser/engine_browsers.h"
#include "cef/browser/targets/user_agent.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/browser/x11_window_system.h"
#include "cef/common/thread_annotations.h"
#include "cef/engine/engine.h"
#include "cef/engine/engine_switches.h"
#include "cef/engine/engine_watch.h"
#include "cef/x11/window_guard.h"
#include "cef/x11/x11_services.h"
#include "include/cef_app.h"

namespace cefrt {

class SignalWatcher;

class BrowserContext {
 public:
  // The exit code of a start refused for what the deployment gave: a switch's value, a
  // machine policy.
  static constexpr int kRefusedDeployment = 2;

  // Checks the settings, the deployment's switch values and the machine's policies, finds the
  // engine, opens the display and starts the engine. Returns null with *error set (one line
  // saying what to do) and *exit_code (1, or kRefusedDeployment) on failure. Main thread.
  // |command_line| holds the switches passed on to the engine.
  static std::shared_ptr<BrowserContext> Create(const CefSettings& settings, CefRefPtr<CefApp> app,
                                                CefRefPtr<CefCommandLine> command_line,
                                                std::string* error, int* exit_code);
  ~BrowserContext();
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;

  // Any thread.
  TaskLoop& ui() { return ui_; }
  TaskLoop& io() { return io_thread_->loop(); }

  // UI thread.
  EngineBrowsers& browsers() { return *browsers_; }
  WindowSystem& windows() { return *windows_; }
  // Runs the UI loop on the main thread; the first run calls OnContextInitialized.
  void RunMessageLoop();
  void QuitMessageLoop() { ui_.Quit(); }
  // Keeps a Views window alive until Release.
  void KeepAlive(CefRefPtr<CefBaseRefCounted> object);
  void Release(CefBaseRefCounted* object);

  // Ends the engine, lets go of the client's objects while the threads they may post to still
  // run, then stops the threads and removes the private directory. Returns the exit code: 0
  // after a normal close, non-zero when the engine ended on its own. Main thread.
  int Shutdown();
  // From the signal thread: end the engine, remove the files, exit with 128 + |signal|.
  [[noreturn]] void EmergencyExit(int signal);

 private:
  BrowserContext(CefRefPtr<CefApp> app, std::string engine_binary, EngineConfig config,
                 UserAgent user_agent);

  // Starts the engine on its first page, before the display and the threads are set up.
  // The settings and the deployment's values; a refusal sets |exit_code|.
  static bool CheckDeployment(const CefSettings& settings, CefRefPtr<CefCommandLine> command_line,
                              PassedSwitches* passed_on, std::string* error, int* exit_code);
  bool SpawnEngine(std::string* error);
  // The X services, the window system and guard over them, and the IO thread.
  bool OpenDisplay(std::string* error);
  // Connects the browsers, the key filter and the window watch to the spawned engine
  // and waits until it answers. Main thread.
  bool ConnectEngine(std::string* error);

  void EngineEndedUnexpectedly(const std::string& why);

  const CefRefPtr<CefApp> app_;
  const std::string engine_binary_;
  EngineConfig config_;
  const UserAgent user_agent_;
  PassedSwitches passed_on_switches_;

  TaskLoop ui_;
  bool context_initialized_ = false;
  std::unique_ptr<SignalWatcher> signals_;
  std::unique_ptr<x11::X11Services> x11_;
  std::unique_ptr<X11WindowSystem> windows_;
  // Keeps the engine's unasked windows off the screen; goes before the X services.
  std::unique_ptr<x11::WindowGuard> guard_;
  // Made once in Create, after the signal watcher; stopped, not let go, at shutdown.
  std::unique_ptr<TaskThread> io_thread_;
  // Guards |engine_| and |engine_watch_| against the signal thread while they are made and
  // let go.
  Mutex engine_mu_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<EngineWatch> engine_watch_;
  std::unique_ptr<EngineBrowsers> browsers_;
  std::vector<CefRefPtr<CefBaseRefCounted>> kept_alive_;

  std::atomic<bool> shutting_down_{false};
  std::atomic<int> stopped_by_signal_{0};
  bool startup_timer_armed_ = false;
  bool engine_ended_unexpectedly_ = false;
  int exit_code_ = 0;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_BROWSER_CONTEXT_H_
