// Keys of the engine's windows, from the native filter's question on the X thread to the
// client's answer. Before the page: each held event is converted, the client's OnPreKeyEvent
// decides it on the UI thread (and OnKeyEvent, for the keys the engine acts on whatever the
// page does), and the key-downs that go on are remembered. After the page: the key hook's
// report finds the key it came from and goes to the client's OnKeyEvent. The gate keeps every
// browser's passed keys.
#ifndef CEF_BROWSER_KEYS_KEY_GATE_H_
#define CEF_BROWSER_KEYS_KEY_GATE_H_

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cef/browser/hooks/report_routes.h"
#include "cef/browser/keys/passed_keys.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/protocol.h"
#include "cef/x11/x11_types.h"
#include "include/cef_browser.h"

namespace cefrt {

// The browser a window's keys go to, as the gate needs to know it. UI thread.
struct KeyTarget {
  CefRefPtr<CefBrowser> browser;
  // A JavaScript dialog is up: the page's scripts, and so its key hook, cannot run.
  bool page_blocked = false;
};

class KeyGate {
 public:
  // The created, open browser whose keys come from |window|; none swallows every key.
  using FindTarget = std::function<std::optional<KeyTarget>(x11::WindowId window)>;

  KeyGate(TaskLoop& ui, FindTarget find) : ui_(ui), find_(std::move(find)) {}
  KeyGate(const KeyGate&) = delete;
  KeyGate& operator=(const KeyGate&) = delete;

  // The native filter's handlers. While |refuse_all| holds (shutting down) every key is
  // swallowed. |on_failure| runs on the UI thread when the filter cannot hold a window, which
  // must then get no keys at all (fail closed). Both outlive the filter.
  x11::KeyFilterHandlers FilterHandlers(const std::atomic<bool>& refuse_all,
                                        std::function<void(const std::string& why)> on_failure);
  // The route of the key hook's reports, to OnKeyReport.
  ReportRoute KeyReports();

  // UI thread: true swallows the events (one native key event).
  bool Decide(x11::WindowId window, const std::vector<CefKeyEvent>& events);
  // UI thread: a key hook's report from |browser|'s page, to the client's OnKeyEvent with the
  // native key-down it came from.
  void OnKeyReport(CefRefPtr<CefBrowser> browser, const devtools::BindingCalled& report);
  // UI thread: |browser_id| has gone, and the keys it passed with it.
  void Forget(int browser_id) { passed_.erase(browser_id); }

 private:
  // X thread: asks the UI thread, and answers from there.
  void Ask(x11::WindowId window, const std::vector<x11::KeyEvent>& native, x11::KeyAnswer answer,
           const std::atomic<bool>& refuse_all);
  bool DecideFor(const KeyTarget& target, const std::vector<CefKeyEvent>& events);

  TaskLoop& ui_;
  const FindTarget find_;
  // The key-downs each browser passed to the engine, by its identifier. UI thread.
  std::map<int, PassedKeys> passed_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_KEYS_KEY_GATE_H_
