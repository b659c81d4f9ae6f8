/*
 * Turns a native key event into the framework's by mapping its type and copying the other fields,
 * with a compile-time check that the two sides' modifier bits agree.
 */
#include "cef/browser/keys/key_conversion.h"

namespace cefrt {

// The modifiers are copied untranslated, so a flag that differed would reach the client with
// another meaning; the build stops instead.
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
  // No default: a type outside these three would leave out.type as CefKeyEvent's constructor set
  // it.
  switch (event.type) {
    case x11::KeyEventType::kRawKeyDown:
      out.type = KEYEVENT_RAWKEYDOWN;
      break;
    case x11::KeyEventType::kKeyUp:
      out.type = KEYEVENT_KEYUP;
      break;
    case x11::KeyEventType::kChar:
      out.type = KEYEVENT_CHAR;
      break;
  }
  // Bit for bit: kShift | kControl arrives as EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN.
  out.modifiers = event.modifiers;
  out.windows_key_code = event.windows_key_code;
  out.native_key_code = event.native_key_code;
  out.is_system_key = event.is_system_key ? 1 : 0;
  out.character = event.character;
  out.unmodified_character = event.unmodified_character;
  return out;
}

}  // namespace cefrt
