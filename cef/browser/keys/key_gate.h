// Keys of the engine's windows, from the native filter's question on the X thread to the
// client's answer. Before the page: each held event is converted, the client's OnPreKeyEvent
// decides it on the UI thread (and OnKeyEvent, for the keys the engine acts on whatever the
// page does), and the key-downs that go on are remembered. After the page: the key hook's
// report finds the key it came from and goes to the client's OnKeyEvent.
#ifndef CEF_BROWSER_KEYS_KEY_GATE_H_
#define CEF_BROWSER_KEYS_KEY_GATE_H_

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "cef/browser/keys/passed_keys.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/protocol.h"
#include "cef/x11/x11_types.h"
#include "include/cef_browser.h"

namespace cefrt {

class BrowserImpl;
class BrowserRegistry;

class KeyGate {
 public:
  KeyGate(TaskLoop& ui, BrowserRegistry& browsers) : ui_(ui), browsers_(browsers) {}
  KeyGate(const KeyGate&) = delete;
  KeyGate& operator=(const KeyGate&) = delete;

  // The native filter's handlers. While |refuse_all| holds (shutting down) every key is
  // swallowed. |on_failure| runs on the UI thread when the filter cannot hold a window, which
  // must then get no keys at all (fail closed). Both outlive the filter.
  x11::KeyFilterHandlers FilterHandlers(const std::atomic<bool>& refuse_all,
                                        std::function<void(const std::string& why)> on_failure);

  // UI thread: true swallows the events (one native key event). A window of no browser (a
  // dialog of the engine) belongs to the one browser there is; with none created yet, or one
  // closing, every key is swallowed.
  bool Decide(x11::WindowId window, const std::vector<CefKeyEvent>& events);

 private:
  // X thread: asks the UI thread, and answers from there.
  void Ask(x11::WindowId window, const std::vector<x11::KeyEvent>& native, x11::KeyAnswer answer,
           const std::atomic<bool>& refuse_all);
  bool DecideFor(BrowserImpl& browser, const std::vector<CefKeyEvent>& events);

  TaskLoop& ui_;
  BrowserRegistry& browsers_;
};

// UI thread: a key hook's report from |browser|'s page, to the client's OnKeyEvent with the
// native key-down it came from.
void DispatchKeyReport(CefRefPtr<CefBrowser> browser, const devtools::Event& event,
                       PassedKeys& passed);

}  // namespace cefrt

#endif  // CEF_BROWSER_KEYS_KEY_GATE_H_
