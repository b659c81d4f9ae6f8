// The key event mapping: any key event the X server can report (any keysym, state and
// modifier layout) becomes the framework's events without a crash, and in their shape: a
// press is one raw key-down, then one char exactly when the key types a character; a release
// is one key-up; all carry the same code, keysym and flags.
#include <string>

#include "cef/x11/key_mapping.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using cefrt::x11::KeyEvent;
using cefrt::x11::KeyEventType;
using cefrt::x11::ModifierMasks;
using cefrt::x11::NativeKey;

// Keysyms come from anywhere in X's range, but mostly near the ones that have meanings.
unsigned long KeysymOf(fuzz::FuzzInput& input) {
  const uint32_t raw = input.Number32();
  switch (raw >> 30) {
    case 0:
      return raw & 0xFF;  // Latin-1
    case 1:
      return 0xFF00 | (raw & 0xFF);  // function keys, keypad, modifiers
    case 2:
      return 0x1008FF00 | (raw & 0xFF);  // XF86 keys
    default:
      return raw;  // Unicode keysyms and everything else
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  ModifierMasks masks;
  // The server says which of Mod1..Mod5 hold each modifier; any of them, or none.
  auto mask = [&input] {
    const uint8_t b = input.Byte() % 6;
    return b == 5 ? 0u : 1u << (3 + b);
  };
  masks.alt = mask();
  masks.num_lock = mask();
  masks.super = mask();
  masks.altgr = mask();
  while (!input.empty()) {
    NativeKey key;
    const uint8_t flags = input.Byte();
    key.press = flags & 1;
    key.repeat = flags & 2;
    key.state = input.Number32() & 0xFFFF;
    key.keysym = KeysymOf(input);
    key.base_keysym = (flags & 4) ? 0 : KeysymOf(input);

    const std::vector<KeyEvent> events = cefrt::x11::KeyEventsOf(key, masks);
    FUZZ_CHECK(!events.empty() && events.size() <= 2);
    FUZZ_CHECK(events[0].type == (key.press ? KeyEventType::kRawKeyDown : KeyEventType::kKeyUp));
    FUZZ_CHECK(events[0].native_key_code == static_cast<int>(key.keysym));
    FUZZ_CHECK(events[0].windows_key_code >= 0 && events[0].windows_key_code <= 0xFF);
    const bool types = events[0].character != 0;
    FUZZ_CHECK(events.size() == ((key.press && types) ? 2u : 1u));
    if (events.size() == 2) {
      FUZZ_CHECK(events[1].type == KeyEventType::kChar);
      FUZZ_CHECK(events[1].windows_key_code == events[0].windows_key_code);
      FUZZ_CHECK(events[1].modifiers == events[0].modifiers);
      FUZZ_CHECK(events[1].character == events[0].character);
    }
    const char16_t typed = cefrt::x11::CharacterFromKeysym(key.keysym);
    FUZZ_CHECK(events[0].unmodified_character == typed);
    FUZZ_CHECK(typed < 0xD800 || typed > 0xDFFF);  // one unit of the basic plane, never half a pair
  }
  return 0;
}
