// From an X key event to the framework's key events: the keysym to Windows virtual-key table,
// the characters a key produces and the modifier flags. Pure functions; no connection needed.
#ifndef CEF_X11_KEY_MAPPING_H_
#define CEF_X11_KEY_MAPPING_H_

#include <vector>

#include "cef/x11/x11_types.h"

namespace cefrt::x11 {

// Which of X's Mod1..Mod5 masks hold Alt, Super, Num Lock and AltGr on this server.
struct ModifierMasks {
  unsigned alt = 1u << 3;       // Mod1Mask
  unsigned num_lock = 1u << 4;  // Mod2Mask
  unsigned super = 1u << 6;     // Mod4Mask
  unsigned altgr = 1u << 7;     // Mod5Mask
};

// One key event as the server reports it, with the keysyms already looked up.
struct NativeKey {
  bool press = true;
  unsigned state = 0;             // XKeyEvent::state: modifiers and locks before this event
  unsigned long keysym = 0;       // with the event's modifiers applied (Shift, Num Lock, AltGr)
  unsigned long base_keysym = 0;  // the key's first keysym, no modifier applied
  bool repeat = false;            // an auto-repeated press of a key already down
};

// Windows virtual-key code of a keysym; 0 when it has none.
int WindowsKeyCodeFromKeysym(unsigned long keysym);
// The UTF-16 unit a keysym types (control characters for Return, Tab, BackSpace, Escape,
// Delete); 0 for none or for characters outside the basic plane.
char16_t CharacterFromKeysym(unsigned long keysym);
// EVENTFLAG_* bits of the event: X's state, corrected for the modifier key itself being
// pressed or released, the lock keys toggled, keypad and left/right keys, repeats.
uint32_t ModifiersOf(const NativeKey& key, const ModifierMasks& masks);

// A press gives a raw key-down and, when the key types a character, a char event, as the
// framework reports them on Linux; a release gives a key-up.
std::vector<KeyEvent> KeyEventsOf(const NativeKey& key, const ModifierMasks& masks);

}  // namespace cefrt::x11

#endif  // CEF_X11_KEY_MAPPING_H_
