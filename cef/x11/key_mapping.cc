/*
 * Translates one native key event into the key events the browser side works with. KeyEventsOf is
 * the entry point: it takes the modifier flags from ModifiersOf, the Windows key code from
 * WindowsKeyCodeFromKeysym and the text from CharacterFromKeysym, then emits a release, or a press
 * optionally followed by a character. Nothing is remembered between calls, so held keys, repeats
 * and lock states must all arrive in the NativeKey and its masks. The one shared object is the
 * keysym table, which is built on first use and only read afterwards.
 */
#include "cef/x11/key_mapping.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <unordered_map>

namespace cefrt::x11 {
namespace {

// X's core modifier masks (X.h), spelled out so that this file needs no Xlib.
constexpr unsigned kShiftMask = 1u << 0;
constexpr unsigned kLockMask = 1u << 1;
constexpr unsigned kControlMask = 1u << 2;

// Letters, unshifted digits and F1 to F24 are missing here because WindowsKeyCodeFromKeysym
// handles them as ranges before it looks here. The map is allocated once and never freed, so no
// destructor runs at exit while another thread may still be reading it.
const std::unordered_map<unsigned long, int>& KeysymTable() {
  // The table reads as rows of related keys.
  // clang-format off
  static const auto* table = new std::unordered_map<unsigned long, int>{
      // Editing and navigation.
      {XK_BackSpace, 0x08}, {XK_Tab, 0x09}, {XK_ISO_Left_Tab, 0x09}, {XK_KP_Tab, 0x09},
      {XK_Clear, 0x0C}, {XK_KP_Begin, 0x0C}, {XK_Return, 0x0D}, {XK_KP_Enter, 0x0D},
      {XK_Pause, 0x13}, {XK_Break, 0x13}, {XK_Caps_Lock, 0x14}, {XK_Escape, 0x1B},
      {XK_space, 0x20}, {XK_KP_Space, 0x20},
      {XK_Prior, 0x21}, {XK_KP_Prior, 0x21}, {XK_Next, 0x22}, {XK_KP_Next, 0x22},
      {XK_End, 0x23}, {XK_KP_End, 0x23}, {XK_Home, 0x24}, {XK_KP_Home, 0x24},
      {XK_Left, 0x25}, {XK_KP_Left, 0x25}, {XK_Up, 0x26}, {XK_KP_Up, 0x26},
      {XK_Right, 0x27}, {XK_KP_Right, 0x27}, {XK_Down, 0x28}, {XK_KP_Down, 0x28},
      {XK_Select, 0x29}, {XK_Print, 0x2C}, {XK_Sys_Req, 0x2C}, {XK_Execute, 0x2B},
      {XK_Insert, 0x2D}, {XK_KP_Insert, 0x2D}, {XK_Delete, 0x2E}, {XK_KP_Delete, 0x2E},
      {XK_Help, 0x2F}, {XK_Cancel, 0x03},
      // Modifiers and locks.
      {XK_Shift_L, 0x10}, {XK_Shift_R, 0x10}, {XK_Control_L, 0x11}, {XK_Control_R, 0x11},
      {XK_Alt_L, 0x12}, {XK_Alt_R, 0x12}, {XK_Meta_L, 0x12}, {XK_Meta_R, 0x12},
      {XK_Super_L, 0x5B}, {XK_Super_R, 0x5C}, {XK_Hyper_L, 0x5B}, {XK_Hyper_R, 0x5C},
      {XK_Menu, 0x5D}, {XK_Num_Lock, 0x90}, {XK_Scroll_Lock, 0x91},
      {XK_ISO_Level3_Shift, 0xE1}, {XK_Mode_switch, 0xE1},
      // Keypad with Num Lock on.
      {XK_KP_0, 0x60}, {XK_KP_1, 0x61}, {XK_KP_2, 0x62}, {XK_KP_3, 0x63}, {XK_KP_4, 0x64},
      {XK_KP_5, 0x65}, {XK_KP_6, 0x66}, {XK_KP_7, 0x67}, {XK_KP_8, 0x68}, {XK_KP_9, 0x69},
      {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B}, {XK_KP_Separator, 0x6C},
      {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F},
      {XK_KP_Equal, 0xBB},
      // Punctuation (the OEM keys of a US keyboard, both levels).
      {XK_semicolon, 0xBA}, {XK_colon, 0xBA}, {XK_equal, 0xBB}, {XK_plus, 0xBB},
      {XK_comma, 0xBC}, {XK_less, 0xBC}, {XK_minus, 0xBD}, {XK_underscore, 0xBD},
      {XK_period, 0xBE}, {XK_greater, 0xBE}, {XK_slash, 0xBF}, {XK_question, 0xBF},
      {XK_grave, 0xC0}, {XK_asciitilde, 0xC0}, {XK_bracketleft, 0xDB}, {XK_braceleft, 0xDB},
      {XK_backslash, 0xDC}, {XK_bar, 0xDC}, {XK_bracketright, 0xDD}, {XK_braceright, 0xDD},
      {XK_apostrophe, 0xDE}, {XK_quotedbl, 0xDE},
      // The digit row's shifted symbols.
      {XK_parenright, 0x30}, {XK_exclam, 0x31}, {XK_at, 0x32}, {XK_numbersign, 0x33},
      {XK_dollar, 0x34}, {XK_percent, 0x35}, {XK_asciicircum, 0x36}, {XK_ampersand, 0x37},
      {XK_asterisk, 0x38}, {XK_parenleft, 0x39},
      // Browser, media and launch keys.
      {XF86XK_Back, 0xA6}, {XF86XK_Forward, 0xA7}, {XF86XK_Refresh, 0xA8},
      {XF86XK_Reload, 0xA8}, {XF86XK_Stop, 0xA9}, {XF86XK_Search, 0xAA},
      {XF86XK_Favorites, 0xAB}, {XF86XK_HomePage, 0xAC}, {XF86XK_AudioMute, 0xAD},
      {XF86XK_AudioLowerVolume, 0xAE}, {XF86XK_AudioRaiseVolume, 0xAF},
      {XF86XK_AudioNext, 0xB0}, {XF86XK_AudioPrev, 0xB1}, {XF86XK_AudioStop, 0xB2},
      {XF86XK_AudioPlay, 0xB3}, {XF86XK_AudioPause, 0xB3}, {XF86XK_Mail, 0xB4},
      {XF86XK_AudioMedia, 0xB5}, {XF86XK_MyComputer, 0xB6}, {XF86XK_Launch0, 0xB6},
      {XF86XK_Calculator, 0xB7}, {XF86XK_Launch1, 0xB7}, {XF86XK_Sleep, 0x5F},
  };
  // clang-format on
  return *table;
}

// The keypad keysyms form one block from KP_Space to KP_9, navigation keys and Enter included;
// KP_Equal lies outside that block and needs its own test.
bool IsKeypad(unsigned long keysym) {
  return (keysym >= XK_KP_Space && keysym <= XK_KP_9) || keysym == XK_KP_Equal;
}

// The flag a modifier or lock key stands for, and which side it sits on.
struct ModifierKey {
  // Zero means the key is not a modifier, and ModifiersOf then leaves the state's flags as they
  // are.
  uint32_t flag = 0;
  uint32_t side = 0;
  // Set for keys that toggle their flag on a press instead of holding it while they are down.
  bool lock = false;
};

ModifierKey ModifierKeyOf(unsigned long keysym) {
  switch (keysym) {
    case XK_Shift_L:
      return {key_flags::kShift, key_flags::kLeft};
    case XK_Shift_R:
      return {key_flags::kShift, key_flags::kRight};
    case XK_Control_L:
      return {key_flags::kControl, key_flags::kLeft};
    case XK_Control_R:
      return {key_flags::kControl, key_flags::kRight};
    case XK_Alt_L:
    case XK_Meta_L:
      return {key_flags::kAlt, key_flags::kLeft};
    case XK_Alt_R:
    case XK_Meta_R:
      return {key_flags::kAlt, key_flags::kRight};
    case XK_Super_L:
    case XK_Hyper_L:
      return {key_flags::kCommand, key_flags::kLeft};
    case XK_Super_R:
    case XK_Hyper_R:
      return {key_flags::kCommand, key_flags::kRight};
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
      return {key_flags::kAltGr, 0};
    case XK_Caps_Lock:
      return {key_flags::kCapsLock, 0, true};
    case XK_Num_Lock:
      return {key_flags::kNumLock, 0, true};
    default:
      return {};
  }
}

// Shift, Lock and Control have fixed bits, but what Mod1 to Mod5 mean depends on the keyboard
// setup, hence the masks passed in. A mask of 0 never matches, so a modifier the keyboard lacks is
// never reported.
uint32_t FlagsOfState(unsigned state, const ModifierMasks& masks) {
  uint32_t flags = 0;
  if (state & kShiftMask) flags |= key_flags::kShift;
  if (state & kLockMask) flags |= key_flags::kCapsLock;
  if (state & kControlMask) flags |= key_flags::kControl;
  if (state & masks.alt) flags |= key_flags::kAlt;
  if (state & masks.super) flags |= key_flags::kCommand;
  if (state & masks.num_lock) flags |= key_flags::kNumLock;
  if (state & masks.altgr) flags |= key_flags::kAltGr;
  return flags;
}

// Control with a letter or one of @[\]^_ types the matching control character.
char16_t WithControl(char16_t c) {
  // Both cases give the same result: 'c' is 0x63 - 0x61 + 1 = 3, and 'C' in the next range is 0x43
  // - 0x40 = 3. Other characters, such as digits, pass unchanged.
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + 1);
  if (c >= u'@' && c <= u'_') return static_cast<char16_t>(c - u'@');
  return c;
}

}  // namespace

// Returns 0 when the keysym has no code, which KeyEventsOf uses as its cue to try another keysym.
// Upper and lower case letters share a code, and F5 becomes 0x70 + 4 = 0x74.
int WindowsKeyCodeFromKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>(keysym - XK_a) + 0x41;
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>(keysym - XK_A) + 0x41;
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>(keysym - XK_0) + 0x30;
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<int>(keysym - XK_F1) + 0x70;
  const auto& table = KeysymTable();
  const auto it = table.find(keysym);
  return it == table.end() ? 0 : it->second;
}

// Returns 0 for keys that type nothing, and KeyEventsOf then sends no character event. Latin-1
// keysyms equal their code points, so they are returned as they are.
char16_t CharacterFromKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<char16_t>(keysym);
  }
  // Keysyms for the rest of Unicode carry the code point.
  if (keysym >= 0x01000100 && keysym <= 0x0100FFFF) {
    // For example, keysym 0x01000416 gives U+0416. The range ends at 0xFFFF because the result is
    // a single UTF-16 unit.
    return static_cast<char16_t>(keysym - 0x01000000);
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    return static_cast<char16_t>(u'0' + (keysym - XK_KP_0));
  }
  switch (keysym) {
    case XK_BackSpace:
      return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
      return 0x09;
    case XK_Return:
    case XK_KP_Enter:
      return 0x0D;
    case XK_Escape:
      return 0x1B;
    case XK_Delete:
      return 0x7F;
    case XK_KP_Space:
      return u' ';
    case XK_KP_Equal:
      return u'=';
    case XK_KP_Multiply:
      return u'*';
    case XK_KP_Add:
      return u'+';
    case XK_KP_Separator:
      return u',';
    case XK_KP_Subtract:
      return u'-';
    case XK_KP_Decimal:
      return u'.';
    case XK_KP_Divide:
      return u'/';
    case XK_EuroSign:
      return 0x20AC;
    default:
      return 0;
  }
}

// Gives the flags as they stand after the event, while key.state describes the moment before it.
// Pressing the left Shift with an empty state therefore yields kShift and kLeft.
uint32_t ModifiersOf(const NativeKey& key, const ModifierMasks& masks) {
  uint32_t flags = FlagsOfState(key.state, masks);
  const ModifierKey modifier = ModifierKeyOf(key.keysym);
  if (modifier.lock) {
    // The state is the one before this event: a press toggles the lock.
    if (key.press) flags ^= modifier.flag;
  } else if (modifier.flag) {
    flags = key.press ? (flags | modifier.flag) : (flags & ~modifier.flag);
  }
  // The side is added on releases too, so a release of Shift still tells which Shift it was.
  flags |= modifier.side;
  if (IsKeypad(key.keysym)) flags |= key_flags::kKeypad;
  if (key.press && key.repeat) flags |= key_flags::kRepeat;
  return flags;
}

// A release gives one event; a press gives a raw key down, plus a character event if the key types
// something. With Shift+1 on a US keyboard the base keysym is XK_1 and the keysym XK_exclam, so
// the code is 0x31 and the character '!'.
std::vector<KeyEvent> KeyEventsOf(const NativeKey& key, const ModifierMasks& masks) {
  KeyEvent event;
  event.modifiers = ModifiersOf(key, masks);
  // Printable keys are named by their unshifted symbol (Shift+S and S are both VK_S); the
  // keypad by what Num Lock makes of it.
  const bool by_base = key.base_keysym != 0 && !IsKeypad(key.keysym);
  event.windows_key_code = WindowsKeyCodeFromKeysym(by_base ? key.base_keysym : key.keysym);
  // The base symbol may have no code of its own, so the symbol actually produced gets a try. The
  // result can still be 0.
  if (event.windows_key_code == 0) event.windows_key_code = WindowsKeyCodeFromKeysym(key.keysym);
  // This is the keysym, not the hardware keycode.
  event.native_key_code = static_cast<int>(key.keysym);
  // Only Control is left out of this character; Shift has already shaped the keysym. Ctrl+C keeps
  // 'c' here and gets 3 in the character field.
  event.unmodified_character = CharacterFromKeysym(key.keysym);
  event.character = (event.modifiers & key_flags::kControl)
                        ? WithControl(event.unmodified_character)
                        : event.unmodified_character;
  event.is_system_key = (event.modifiers & key_flags::kAlt) != 0;
  if (!key.press) {
    event.type = KeyEventType::kKeyUp;
    return {event};
  }
  event.type = KeyEventType::kRawKeyDown;
  // The vector takes its copy before the type changes below, so the first event stays a raw key
  // down and the second differs from it only in type.
  std::vector<KeyEvent> events = {event};
  if (event.character != 0) {
    event.type = KeyEventType::kChar;
    events.push_back(event);
  }
  return events;
}

}  // namespace cefrt::x11
