// What a browser object needs from the runtime, handed to it when it is made.
#ifndef CEF_BROWSER_PAGE_BROWSER_SERVICES_H_
#define CEF_BROWSER_PAGE_BROWSER_SERVICES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cef/browser/hooks/report_routes.h"
#include "cef/browser/page/window_system.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/connection.h"

namespace cefrt {

class BrowserRegistry;
class KeyGate;
class SessionTable;

// Every member outlives the browsers.
struct BrowserServices {
  TaskLoop& ui;
  WindowSystem& windows;
  devtools::Connection& connection;
  SessionTable& sessions;
  BrowserRegistry& browsers;
  KeyGate& keys;
  // The engine's first page, which no browser shows and no history keeps.
  std::string placeholder_url;
  // The takers of the hooks' reports other than the browser's own (keys, context menus).
  std::vector<ReportRoute> report_routes;
  // Told when a browser has been created, and when the last created browser has gone. UI thread.
  std::function<void()> on_created;
  std::function<void()> on_all_gone;
  // How long a page's renderer may leave a probe unanswered before the client hears that it
  // is unresponsive: the framework's 15 s.
  int64_t unresponsive_after_ms = 15000;
  // How often the renderer is probed, and how long one asked to end may take before its
  // processes are killed.
  int64_t hang_probe_interval_ms = 1000;
  int64_t renderer_end_grace_ms = 3000;
  // Kills the engine's renderer processes, for a renderer that did not end when asked. Any
  // thread; empty where the runtime has no engine process to look into.
  std::function<void()> end_renderers;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_BROWSER_SERVICES_H_
