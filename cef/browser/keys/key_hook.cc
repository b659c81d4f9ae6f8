#include "cef/browser/keys/key_hook.h"

#include <cstring>
#include <set>
#include <string>

#include "cef/devtools/commands.h"

namespace cefrt {

namespace {

constexpr char kWorld[] = "cefrt-keys";
constexpr char kBinding[] = "cefrtKey";
constexpr size_t kMaxPassedKeys = 32;
constexpr size_t kMaxReportBytes = 1024;

// The engine's shortcuts on Linux, as in its accelerator tables: key codes with the exact
// shift (S), control (C) and alt (A) modifiers they need.
struct ShortcutGroup {
  std::vector<int> codes;
  std::vector<const char*> modifiers;
};

std::vector<int> Range(int from, int to) {
  std::vector<int> codes;
  for (int code = from; code <= to; ++code) codes.push_back(code);
  return codes;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::set<std::string>& Shortcuts() {
  static const auto* shortcuts = [] {
    const std::vector<ShortcutGroup> groups = {
        // F1 F3 F5 F6 F7 F10 F11 F12, with any modifiers.
        {{0x70, 0x72, 0x74, 0x75, 0x76, 0x79, 0x7A, 0x7B},
         {"", "S", "C", "A", "SC", "SA", "CA", "SCA"}},
        // The browser keys: back, forward, refresh, stop, search, favorites, home.
        {Range(0xA6, 0xAC), {"", "S", "C", "A"}},
        {{0x1B}, {"S"}},  // task manager
        // New window and tab, close, quit, find, history, downloads, source, save, print,
        // open, location, search, bookmarks, reload, tabs, zoom.
        {Join({'D', 'E', 'F', 'G', 'H', 'J', 'K', 'L', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U',
               'W', 0x73, 0x74, 0x09, 0x21, 0x22, 0xBB, 0xBD, 0x6B, 0x6D, 0x60},
              Range('0', '9')),
         {"C"}},
        {{'A', 'B', 'C', 'D', 'G', 'I', 'J', 'M', 'N', 'O', 'P', 'Q', 'R', 'T', 'W', 0x2E, 0x09,
          0x21, 0x22, 0xBB},
         {"SC"}},
        // History steps, home, app menu, location, close, tabs.
        {Join({0x25, 0x27, 0x24, 'D', 'E', 'F', 0x73}, Range('1', '9')), {"A"}},
        {{'A', 'B', 'I', 'T'}, {"SA"}},
    };
    auto* set = new std::set<std::string>;
    for (const ShortcutGroup& group : groups) {
      for (int code : group.codes) {
        for (const char* modifiers : group.modifiers) {
          set->insert(std::to_string(code) + ":" + modifiers);
        }
      }
    }
    return set;
  }();
  return *shortcuts;
}

std::string ModifiersKey(uint32_t modifiers) {
  std::string key;
  if (modifiers & EVENTFLAG_SHIFT_DOWN) key += 'S';
  if (modifiers & EVENTFLAG_CONTROL_DOWN) key += 'C';
  if (modifiers & EVENTFLAG_ALT_DOWN) key += 'A';
  return key;
}

// Runs in the isolated world, registered before any page script. The engine acts on its
// shortcuts only when the page did not consume the key-down, so the listener consumes the
// engine's shortcuts (capture phase at the window: first, whatever the page does with the
// event afterwards). Once the event has been through the page, a key-down the page did not
// consume (and every shortcut) is reported. SHORTCUTS is the table above.
constexpr char kHookScript[] = R"JS((() => {
  const shortcuts = new Set(SHORTCUTS);
  const modsOf = (e) => (e.shiftKey ? 'S' : '') + (e.ctrlKey ? 'C' : '') + (e.altKey ? 'A' : '');
  const report = (e) => {
    const send = globalThis.cefrtKey;
    if (typeof send !== 'function') return;
    send(JSON.stringify({keyCode: e.keyCode, key: e.key, shift: e.shiftKey, ctrl: e.ctrlKey,
                         alt: e.altKey, meta: e.metaKey, repeat: e.repeat}));
  };
  addEventListener('keydown', (event) => {
    // A page can dispatch key events of its own: only the user's count.
    if (!event.isTrusted) return;
    const shortcut = shortcuts.has(event.keyCode + ':' + modsOf(event));
    if (shortcut) event.preventDefault();
    setTimeout(() => { if (shortcut || !event.defaultPrevented) report(event); }, 0);
  }, true);
  // Ctrl+wheel (and a touchpad's pinch) zooms unless the page consumes it.
  addEventListener('wheel', (event) => {
    if (event.isTrusted && event.ctrlKey) event.preventDefault();
  }, {capture: true, passive: false});
})();)JS";

std::string HookScript() {
  const std::string script = kHookScript;
  const std::string table = nlohmann::json(Shortcuts()).dump();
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

uint32_t Flag(const nlohmann::json& report, const char* name, uint32_t flag) {
  const auto it = report.find(name);
  return it != report.end() && it->is_boolean() && it->get<bool>() ? flag : 0;
}

CefRefPtr<CefKeyboardHandler> KeyboardHandlerOf(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefClient> client = browser->GetHost()->GetClient();
  return client ? client->GetKeyboardHandler() : nullptr;
}

// Keys the engine acts on before (or whatever) the page does, by key code and the exact
// shift/control/alt modifiers.
struct EngineFirstKey {
  int windows_key_code;
  uint32_t modifiers;
};
constexpr EngineFirstKey kEngineFirstKeys[] = {
    {0x4B, EVENTFLAG_CONTROL_DOWN},  // Ctrl+K: search in a new browser window
};

bool IsEngineFirst(const CefKeyEvent& event) {
  constexpr uint32_t kMask = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN;
  for (const EngineFirstKey& key : kEngineFirstKeys) {
    if (event.windows_key_code == key.windows_key_code &&
        (event.modifiers & kMask) == key.modifiers) {
      return true;
    }
  }
  return false;
}

constexpr uint32_t kReportedModifiers =
    EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN | EVENTFLAG_COMMAND_DOWN;

}  // namespace

static_assert(x11::key_flags::kCapsLock == EVENTFLAG_CAPS_LOCK_ON &&
                  x11::key_flags::kShift == EVENTFLAG_SHIFT_DOWN &&
                  x11::key_flags::kControl == EVENTFLAG_CONTROL_DOWN &&
                  x11::key_flags::kAlt == EVENTFLAG_ALT_DOWN &&
                  x11::key_flags::kCommand == EVENTFLAG_COMMAND_DOWN &&
                  x11::key_flags::kNumLock == EVENTFLAG_NUM_LOCK_ON &&
                  x11::key_flags::kKeypad == EVENTFLAG_IS_KEY_PAD &&
                  x11::key_flags::kLeft == EVENTFLAG_IS_LEFT &&
                  x11::key_flags::kRight == EVENTFLAG_IS_RIGHT &&
                  x11::key_flags::kAltGr == EVENTFLAG_ALTGR_DOWN &&
                  x11::key_flags::kRepeat == EVENTFLAG_IS_REPEAT,
              "the X layer's key flags are the framework's event flags");

CefKeyEvent ToCefKeyEvent(const x11::KeyEvent& event) {
  CefKeyEvent out;
  switch (event.type) {
    case x11::KeyEventType::kRawKeyDown: out.type = KEYEVENT_RAWKEYDOWN; break;
    case x11::KeyEventType::kKeyUp: out.type = KEYEVENT_KEYUP; break;
    case x11::KeyEventType::kChar: out.type = KEYEVENT_CHAR; break;
  }
  out.modifiers = event.modifiers;
  out.windows_key_code = event.windows_key_code;
  out.native_key_code = event.native_key_code;
  out.is_system_key = event.is_system_key ? 1 : 0;
  out.character = event.character;
  out.unmodified_character = event.unmodified_character;
  return out;
}

bool WantsKeys(CefRefPtr<CefClient> client) {
  return client && client->GetKeyboardHandler();
}

void InstallKeyHook(const devtools::Session& session, HookDocuments documents) {
  devtools::commands::AddBinding(session, kBinding, kWorld);
  static const std::string script = HookScript();
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, script, kWorld,
                                                        documents == HookDocuments::kAlsoCurrent);
}

void RefuseKeyboardLock(const devtools::Session& session, HookDocuments documents) {
  // An empty world name is the page's own.
  devtools::commands::AddScriptToEvaluateOnNewDocument(session, kKeyboardLockRefusal, "",
                                                        documents == HookDocuments::kAlsoCurrent);
}

bool IsKeyReport(const devtools::Event& event) {
  return devtools::StringField(event.params, "name") == kBinding;
}

void PassedKeys::Add(const CefKeyEvent& event) {
  keys_.push_back(event);
  if (keys_.size() > kMaxPassedKeys) keys_.pop_front();
}

CefKeyEvent PassedKeys::Take(int windows_key_code, uint32_t modifiers) {
  // Reports come in the order the keys went; keys the page consumed leave gaps.
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (it->windows_key_code != windows_key_code) continue;
    CefKeyEvent found = *it;
    keys_.erase(keys_.begin(), it + 1);
    return found;
  }
  CefKeyEvent made;
  made.type = KEYEVENT_RAWKEYDOWN;
  made.windows_key_code = windows_key_code;
  made.modifiers = modifiers;
  return made;
}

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

bool IsEngineShortcut(const CefKeyEvent& event) {
  return Shortcuts().count(std::to_string(event.windows_key_code) + ":" +
                           ModifiersKey(event.modifiers)) > 0;
}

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

void DispatchKeyReport(CefRefPtr<CefBrowser> browser, const devtools::Event& event,
                       PassedKeys& passed) {
  CefRefPtr<CefKeyboardHandler> handler = KeyboardHandlerOf(browser);
  const std::string payload = devtools::StringField(event.params, "payload");
  if (!handler || payload.size() > kMaxReportBytes) return;
  const nlohmann::json report = nlohmann::json::parse(payload, nullptr, false);
  if (!report.is_object()) return;
  const auto code = report.find("keyCode");
  if (code == report.end() || !code->is_number_integer()) return;
  const uint32_t modifiers =
      Flag(report, "shift", EVENTFLAG_SHIFT_DOWN) | Flag(report, "ctrl", EVENTFLAG_CONTROL_DOWN) |
      Flag(report, "alt", EVENTFLAG_ALT_DOWN) | Flag(report, "meta", EVENTFLAG_COMMAND_DOWN);
  CefKeyEvent key = passed.Take(code->get<int>(), modifiers);
  key.modifiers = (key.modifiers & ~kReportedModifiers) | modifiers |
                  Flag(report, "repeat", EVENTFLAG_IS_REPEAT);
  // The engine's own handling of the key has already been stopped; the answer only says
  // whether the client took it.
  handler->OnKeyEvent(browser, key, nullptr);
}

}  // namespace cefrt
