#include "cef/browser/hooks/engine_shortcuts.h"

#include <vector>

namespace cefrt {

namespace {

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

}  // namespace

const std::set<std::string>& EngineShortcuts() {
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
        {Join({'D', 'E', 'F', 'G',  'H',  'J',  'K',  'L',  'N',  'O',  'P',  'Q',  'R', 'S',
               'T', 'U', 'W', 0x73, 0x74, 0x09, 0x21, 0x22, 0xBB, 0xBD, 0x6B, 0x6D, 0x60},
              Range('0', '9')),
         {"C"}},
        {{'A', 'B', 'C', 'D', 'G', 'I',  'J',  'M',  'N',  'O',
          'P', 'Q', 'R', 'T', 'W', 0x2E, 0x09, 0x21, 0x22, 0xBB},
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

namespace {

std::string ModifiersKey(uint32_t modifiers) {
  std::string key;
  if (modifiers & EVENTFLAG_SHIFT_DOWN) key += 'S';
  if (modifiers & EVENTFLAG_CONTROL_DOWN) key += 'C';
  if (modifiers & EVENTFLAG_ALT_DOWN) key += 'A';
  return key;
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

}  // namespace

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

bool IsEngineShortcut(const CefKeyEvent& event) {
  return EngineShortcuts().count(std::to_string(event.windows_key_code) + ":" +
                                 ModifiersKey(event.modifiers)) > 0;
}

}  // namespace cefrt
