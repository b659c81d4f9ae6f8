#include "cef/browser/hooks/key_hook.h"

#include <cstring>
#include <string>

#include "cef/browser/hooks/engine_shortcuts.h"
#include "cef/browser/hooks/hook_world.h"
#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

// A report is a key code and a few flags; anything much larger is no report of ours.
constexpr size_t kMaxKeyReportBytes = 1024;

// Runs in the isolated world, registered before any page script. The engine acts on its
// shortcuts only when the page did not consume the key-down, so the listener consumes the
// engine's shortcuts (capture phase at the window: first, whatever the page does with the
// event afterwards). Once the event has been through the page, a key-down the page did not
// consume (and every shortcut) is reported. SHORTCUTS is the engine's shortcut table. No
// wheel, touch or pointer listener here: a listener that is not passive would make the
// engine wait for the page before it scrolls.
constexpr char kHookScript[] = R"JS((() => {
  const shortcuts = new Set(SHORTCUTS);
  const modsOf = (e) => (e.shiftKey ? 'S' : '') + (e.ctrlKey ? 'C' : '') + (e.altKey ? 'A' : '');
  const report = (e) => {
    const send = globalThis.cefrtKey;
    if (typeof send !== 'function') return;
    send(JSON.stringify({keyCode: e.keyCode, key: e.key, shift: e.shiftKey, ctrl: e.ctrlKey,
                         alt: e.altKey, meta: e.metaKey, repeat: e.repeat}));
  };
  // The keys this document got the key-down of and not yet the key-up.
  const down = new Set();
  const keyOf = (e) => e.code || '#' + e.keyCode;
  addEventListener('keydown', (event) => {
    // A page can dispatch key events of its own: only the user's count.
    if (!event.isTrusted) return;
    down.add(keyOf(event));
    const shortcut = shortcuts.has(event.keyCode + ':' + modsOf(event));
    if (shortcut) event.preventDefault();
    setTimeout(() => { if (shortcut || !event.defaultPrevented) report(event); }, 0);
  }, true);
  // A key-up whose key-down was swallowed reaches the engine when the key outlives the
  // native filter's grab (a modifier released first ends it): no page listener gets it.
  addEventListener('keyup', (event) => {
    if (!event.isTrusted || down.delete(keyOf(event))) return;
    event.stopImmediatePropagation();
    event.preventDefault();
  }, true);
})();)JS";

std::string HookScript() {
  const std::string script = kHookScript;
  const std::string table = nlohmann::json(EngineShortcuts()).dump();
  const size_t at = script.find("SHORTCUTS");
  return script.substr(0, at) + table + script.substr(at + std::strlen("SHORTCUTS"));
}

// Runs in the page's own world before its scripts. The Keyboard Lock API would let a page in
// full screen take the keyboard with a grab of the engine's own, past the native filter (the
// engine grants it without asking, and no switch or permission turns it off): it is removed,
// for good, from every frame's window.
constexpr char kKeyboardLockRefusal[] = R"JS((() => {
  const proto = globalThis.Keyboard && Keyboard.prototype;
  if (!proto || !('lock' in proto)) return;
  delete proto.lock;
  Object.defineProperty(proto, 'lock', {value: undefined, writable: false, configurable: false});
})();)JS";

}  // namespace

bool WantsKeys(CefRefPtr<CefClient> client) {
  return client && client->GetKeyboardHandler();
}

const std::string& KeyHookScript() {
  static const std::string script = HookScript();
  return script;
}

ReportChannel InstallKeyHook(const devtools::Session& session, HookDocuments documents) {
  ReportChannel channel = OpenReportChannel(session, kKeyHookBinding, kHookWorld, documents);
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, KeyHookScript(), kHookWorld,
                                                       documents == HookDocuments::kAlsoCurrent);
  return channel;
}

void RefuseKeyboardLock(const devtools::Session& session, HookDocuments documents) {
  // An empty world name is the page's own.
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, kKeyboardLockRefusal, "",
                                                       documents == HookDocuments::kAlsoCurrent);
}

std::optional<KeyReport> ReadKeyReport(const devtools::BindingCalled& binding) {
  if (binding.name != kKeyHookBinding || binding.payload.size() > kMaxKeyReportBytes) {
    return std::nullopt;
  }
  const nlohmann::json report = nlohmann::json::parse(binding.payload, nullptr, false);
  const std::optional<int> key_code = devtools::FindInt(report, "keyCode");
  if (!key_code) return std::nullopt;
  KeyReport out;
  out.key_code = *key_code;
  out.shift = devtools::BoolField(report, "shift");
  out.ctrl = devtools::BoolField(report, "ctrl");
  out.alt = devtools::BoolField(report, "alt");
  out.meta = devtools::BoolField(report, "meta");
  out.repeat = devtools::BoolField(report, "repeat");
  return out;
}

}  // namespace cefrt
