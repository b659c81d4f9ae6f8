// The runtime's one context: the threads, the engine and its connection, the X services, and
// the browsers. Created by CefInitialize, ended by CefShutdown.
#ifndef CEF_BROWSER_BROWSER_CONTEXT_H_
#define CEF_BROWSER_BROWSER_CONTEXT_H_

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cef/browser/browser_impl.h"
#include "cef/browser/task_loop.h"
#include "cef/browser/user_agent.h"
#include "cef/devtools/connection.h"
#include "cef/devtools/session.h"
#include "cef/engine/engine.h"
#include "cef/engine/engine_switches.h"
#include "cef/engine/engine_watch.h"
#include "cef/x11/x11_services.h"
#include "include/cef_app.h"

namespace cefrt {

class BrowserImpl;
class BrowserOwner;
class SignalWatcher;

struct BrowserCreateParams {
  CefRefPtr<CefClient> client;
  std::string url;
  cef_runtime_style_t runtime_style = CEF_RUNTIME_STYLE_CHROME;
};

class BrowserContext {
 public:
  // Checks the settings, finds the engine, opens the display and starts the engine. Returns
  // null with *error set (one line saying what to do) on failure. Main thread.
  // |command_line| holds the switches passed on to the engine.
  static std::unique_ptr<BrowserContext> Create(const CefSettings& settings, CefRefPtr<CefApp> app,
                                                CefRefPtr<CefCommandLine> command_line,
                                                std::string* error);
  ~BrowserContext();
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;

  TaskLoop& ui() { return ui_; }
  TaskLoop& io() { return io_thread_->loop(); }
  x11::X11Services& x11() { return *x11_; }
  CefRefPtr<CefApp> app() const { return app_; }

  // Runs the UI loop on the main thread; the first run calls OnContextInitialized.
  void RunMessageLoop();
  void QuitMessageLoop() { ui_.Quit(); }

  // Creates a browser shown by |owner|; the engine starts with the first one. UI thread.
  CefRefPtr<BrowserImpl> CreateBrowser(const BrowserCreateParams& params, BrowserOwner* owner);
  // The browser is gone; the context lets it go. UI thread.
  void ForgetBrowser(BrowserImpl* browser);
  // Keeps a Views window (or anything else) alive until Release; UI thread.
  void KeepAlive(CefRefPtr<CefBaseRefCounted> object);
  void Release(CefBaseRefCounted* object);

  devtools::Connection* connection() { return engine_ ? &engine_->connection() : nullptr; }

  // Ends the engine and removes the private directory. Returns the exit code: 0 after a normal
  // close, non-zero when the engine ended on its own. Main thread.
  int Shutdown();
  // From the signal thread: end the engine, remove the files, exit with 128 + |signal|.
  [[noreturn]] void EmergencyExit(int signal);

 private:
  BrowserContext(CefRefPtr<CefApp> app, std::string engine_binary, EngineConfig config,
                 UserAgent user_agent);

  // Starts the engine on its first page and waits until it answers. Main thread.
  bool LaunchEngine(std::string* error);
  void AdoptEngineWindow(CefRefPtr<BrowserImpl> browser);
  void BindPage(BrowserImpl* browser, const devtools::Session& session,
                const std::string& target_id);
  void RegisterEvents(devtools::Connection& connection);
  // Posts handling of |method| events to the UI thread.
  void RouteToUi(devtools::Connection& connection, const char* method,
                 void (BrowserContext::*handler)(const devtools::Event&));
  void StartSession(const devtools::Session& session, const std::string& type,
                    bool hook_context_menus);

  // UI thread event handlers.
  void OnAttachedToTarget(const devtools::Event& event);
  void OnDetachedFromTarget(const devtools::Event& event);
  void OnTargetDestroyed(const devtools::Event& event);
  void OnFrameNavigated(const devtools::Event& event);
  void OnLifecycleEvent(const devtools::Event& event);
  void OnBindingCalled(const devtools::Event& event);
  void OnEngineWindow(x11::WindowId window);
  void OnNativeWindowDestroyed(x11::WindowId window);
  void OnWindowDestroyedFromOutside(CefRefPtr<BrowserImpl> browser);
  void OnNativeFocus(x11::WindowId window);
  // Runs OnAfterCreated once the browser has its page and window; the first such window
  // ends the engine's start-up timeout.
  void FinishCreation(BrowserImpl* browser);

  BrowserImpl* FindBySession(const std::string& session_id);
  // The browser whose page or frame the session belongs to.
  BrowserImpl* FindOwner(const std::string& session_id);
  BrowserImpl* FindById(int identifier);
  BrowserImpl* FindByTarget(const std::string& target_id);
  BrowserImpl* FindByWindow(x11::WindowId window);
  void EngineEndedUnexpectedly(const std::string& why);
  void CloseAllBrowsers();

  const CefRefPtr<CefApp> app_;
  const std::string engine_binary_;
  EngineConfig config_;
  const UserAgent user_agent_;
  std::map<std::string, std::string> passed_on_switches_;

  TaskLoop ui_;
  bool context_initialized_ = false;
  std::unique_ptr<x11::X11Services> x11_;
  std::unique_ptr<TaskThread> io_thread_;
  std::unique_ptr<SignalWatcher> signals_;
  // Guards |engine_| against the signal thread while it is made and let go.
  std::mutex engine_mu_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<EngineWatch> engine_watch_;

  int next_browser_id_ = 1;
  bool first_browser_made_ = false;
  // The engine's first page and window, until the first browser takes them over.
  std::optional<devtools::Session> spare_page_;
  std::string spare_target_id_;
  x11::WindowId spare_window_ = 0;
  std::vector<CefRefPtr<BrowserImpl>> browsers_;
  std::vector<CefRefPtr<CefBaseRefCounted>> kept_alive_;
  struct AttachedSession {
    devtools::Session session;
    int owner = 0;  // the identifier of the browser whose page or frame it is; 0 for none
  };
  std::map<std::string, AttachedSession> sessions_;  // every attached target by session id
  bool told_menus_unshown_ = false;

  std::atomic<bool> shutting_down_{false};
  bool engine_ended_unexpectedly_ = false;
  int exit_code_ = 0;
};

// The one context while the runtime runs, or null.
BrowserContext* GetContext();

// The program's name for messages on stderr.
const char* ProgramName();

// Says |message| on stderr as one line, after the program's name. Any thread, also the
// signal thread (a single write).
void Complain(const std::string& message);

}  // namespace cefrt

#endif  // CEF_BROWSER_BROWSER_CONTEXT_H_
