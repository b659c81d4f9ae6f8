#include "cef/browser/keys/key_gate.h"

#include <utility>

#include "cef/browser/hooks/engine_shortcuts.h"
#include "cef/browser/hooks/key_hook.h"
#include "cef/browser/keys/key_conversion.h"
#include "cef/browser/threads/thread_check.h"
#include "cef/common/complain.h"
#include "include/cef_client.h"

namespace cefrt {

namespace {

uint32_t Flag(bool set, uint32_t flag) {
  return set ? flag : 0;
}

CefRefPtr<CefKeyboardHandler> KeyboardHandlerOf(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
  return client ? client->GetKeyboardHandler() : nullptr;
}

constexpr uint32_t kReportedModifiers =
    EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN | EVENTFLAG_COMMAND_DOWN;

// Offers |events| to the client's OnPreKeyEvent; true swallows them. Without a keyboard
// handler everything passes.
bool RunPreKeyEvent(CefRefPtr<CefBrowser> browser, const std::vector<CefKeyEvent>& events) {
  CefRefPtr<CefKeyboardHandler> handler = KeyboardHandlerOf(browser);
  if (!handler) return false;
  for (const CefKeyEvent& event : events) {
    // The framework's default: no event is an engine shortcut the page should get first.
    bool is_keyboard_shortcut = false;
    if (handler->OnPreKeyEvent(browser, event, nullptr, &is_keyboard_shortcut)) return true;
  }
  return false;
}

// For the keys the engine acts on whatever the page does, and for every shortcut while the
// page cannot run (a JavaScript dialog is up: |page_blocked|), the page cannot be asked first:
// the client's OnKeyEvent is asked at once and true drops the key before the engine sees it.
bool RunKeyEventBeforePage(CefRefPtr<CefBrowser> browser, const std::vector<CefKeyEvent>& events,
                           bool page_blocked) {
  CefRefPtr<CefKeyboardHandler> handler = KeyboardHandlerOf(browser);
  if (!handler) return false;
  for (const CefKeyEvent& event : events) {
    if (event.type != KEYEVENT_RAWKEYDOWN) continue;
    if (IsEngineFirst(event) || (page_blocked && IsEngineShortcut(event))) {
      return handler->OnKeyEvent(browser, event, nullptr);
    }
  }
  return false;
}

}  // namespace

x11::KeyFilterHandlers KeyGate::FilterHandlers(
    const std::atomic<bool>& refuse_all, std::function<void(const std::string& why)> on_failure) {
  x11::KeyFilterHandlers handlers;
  handlers.decide = [this, &refuse_all](x11::WindowId window, std::vector<x11::KeyEvent> events,
                                        x11::KeyAnswer answer) {
    Ask(window, events, std::move(answer), refuse_all);
  };
  handlers.on_stall = [](std::chrono::milliseconds waited) {
    Complain("a key waited " + std::to_string(waited.count()) +
             " ms for the client's OnPreKeyEvent and was dropped");
  };
  handlers.on_failure = [this, on_failure = std::move(on_failure)](x11::WindowId, std::string why) {
    ui_.Post([on_failure, why] {
      on_failure("the key filter cannot hold the engine's window: " + why);
    });
  };
  return handlers;
}

void KeyGate::Ask(x11::WindowId window, const std::vector<x11::KeyEvent>& native,
                  x11::KeyAnswer answer, const std::atomic<bool>& refuse_all) {
  std::vector<CefKeyEvent> events;
  for (const x11::KeyEvent& event : native) events.push_back(ToCefKeyEvent(event));
  // A UI thread that no longer takes tasks cannot decide: the key goes nowhere.
  const bool posted = ui_.Post([this, window, events = std::move(events), answer, &refuse_all] {
    answer(refuse_all || Decide(window, events));
  });
  if (!posted) answer(true);
}

ReportRoute KeyGate::KeyReports() {
  return {kKeyHookBinding, /*before_creation=*/false,
          [this](CefRefPtr<CefBrowser> browser, const std::string&,
                 const devtools::BindingCalled& report) { OnKeyReport(browser, report); }};
}

bool KeyGate::Decide(x11::WindowId window, const std::vector<CefKeyEvent>& events) {
  CEFRT_REQUIRE_UI(ui_);
  const std::optional<KeyTarget> target = find_(window);
  return !target || DecideFor(*target, events);
}

bool KeyGate::DecideFor(const KeyTarget& target, const std::vector<CefKeyEvent>& events) {
  if (RunPreKeyEvent(target.browser, events) ||
      RunKeyEventBeforePage(target.browser, events, target.page_blocked)) {
    return true;
  }
  PassedKeys& passed = passed_[target.browser->GetIdentifier()];
  for (const CefKeyEvent& event : events) {
    if (event.type == KEYEVENT_RAWKEYDOWN) passed.Add(event);
  }
  return false;
}

void KeyGate::OnKeyReport(CefRefPtr<CefBrowser> browser, const devtools::BindingCalled& binding) {
  CEFRT_REQUIRE_UI(ui_);
  CefRefPtr<CefKeyboardHandler> handler = KeyboardHandlerOf(browser);
  const std::optional<KeyReport> report = ReadKeyReport(binding);
  if (!handler || !report) return;
  const uint32_t modifiers =
      Flag(report->shift, EVENTFLAG_SHIFT_DOWN) | Flag(report->ctrl, EVENTFLAG_CONTROL_DOWN) |
      Flag(report->alt, EVENTFLAG_ALT_DOWN) | Flag(report->meta, EVENTFLAG_COMMAND_DOWN);
  CefKeyEvent key = passed_[browser->GetIdentifier()].Take(report->key_code, modifiers);
  key.modifiers =
      (key.modifiers & ~kReportedModifiers) | modifiers | Flag(report->repeat, EVENTFLAG_IS_REPEAT);
  // The engine's own handling of the key has already been stopped; the answer only says
  // whether the client took it.
  handler->OnKeyEvent(browser, key, nullptr);
}

}  // namespace cefrt
