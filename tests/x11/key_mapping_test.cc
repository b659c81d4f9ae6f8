// The X key event to framework key event mapping, as a table of cases.
#include <gtest/gtest.h>  // before Xlib: its None macro breaks gtest's internal::None

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "cef/x11/key_mapping.h"

namespace cefrt::x11::testing {
namespace {

// These have the bit positions of Xlib's ShiftMask, LockMask, ControlMask, Mod1Mask, Mod2Mask and
// Mod4Mask. Mod3, bit 5, has no constant here; the last test writes it out.
constexpr unsigned kShift = 1u << 0, kLock = 1u << 1, kControl = 1u << 2, kMod1 = 1u << 3,
                   kMod2 = 1u << 4, kMod4 = 1u << 6;

// One key press and what it must become. `character` also sets the expected number of events:
// nonzero means a raw key down followed by a char event, 0 means the raw key down alone.
struct MappingCase {
  const char* what;
  // Rows fill this in the order press or release, X modifier state, keysym with modifiers applied,
  // keysym without them, and optionally a repeat flag. Shift+1 is therefore {true, kShift,
  // XK_exclam, XK_1}.
  NativeKey key;
  int windows_key_code;
  uint32_t modifiers;
  char16_t character;  // of the press; 0: no char event
};

// X reports the modifier state from just before the event, so the rows for modifier and lock keys
// expect the key's own effect added: left Shift arrives with state 0 and yields kShift, Num Lock
// arrives with kMod2 set and yields no kNumLock. The key code ignores Shift ('!' on the 1 key is
// 0x31), but the keypad follows Num Lock: the same key is 0x61 as KP_1 and 0x23 as KP_End.
const MappingCase kCases[] = {
    {"a", {true, 0, XK_a, XK_a}, 0x41, 0, u'a'},
    {"Shift+S types S and is VK_S", {true, kShift, XK_S, XK_s}, 0x53, key_flags::kShift, u'S'},
    {"Caps Lock makes A", {true, kLock, XK_A, XK_a}, 0x41, key_flags::kCapsLock, u'A'},
    {"Control+C types the control character",
     {true, kControl, XK_c, XK_c},
     0x43,
     key_flags::kControl,
     0x03},
    {"Shift+1 is VK_1", {true, kShift, XK_exclam, XK_1}, 0x31, key_flags::kShift, u'!'},
    {"F12", {true, 0, XK_F12, XK_F12}, 0x7B, 0, 0},
    {"F1 with Alt", {true, kMod1, XK_F1, XK_F1}, 0x70, key_flags::kAlt, 0},
    {"F24", {true, 0, XK_F24, XK_F24}, 0x87, 0, 0},
    {"Print", {true, 0, XK_Print, XK_Print}, 0x2C, 0, 0},
    {"Insert", {true, 0, XK_Insert, XK_Insert}, 0x2D, 0, 0},
    {"Super+Shift+3",
     {true, kMod4 | kShift, XK_numbersign, XK_3},
     0x33,
     key_flags::kCommand | key_flags::kShift,
     u'#'},
    {"keypad 1 with Num Lock",
     {true, kMod2, XK_KP_1, XK_KP_End},
     0x61,
     key_flags::kNumLock | key_flags::kKeypad,
     u'1'},
    {"keypad End without Num Lock", {true, 0, XK_KP_End, XK_KP_End}, 0x23, key_flags::kKeypad, 0},
    {"keypad Enter", {true, 0, XK_KP_Enter, XK_KP_Enter}, 0x0D, key_flags::kKeypad, 0x0D},
    {"keypad plus",
     {true, kMod2, XK_KP_Add, XK_KP_Add},
     0x6B,
     key_flags::kNumLock | key_flags::kKeypad,
     u'+'},
    {"left Shift down is itself shifted",
     {true, 0, XK_Shift_L, XK_Shift_L},
     0x10,
     key_flags::kShift | key_flags::kLeft,
     0},
    {"right Control down",
     {true, 0, XK_Control_R, XK_Control_R},
     0x11,
     key_flags::kControl | key_flags::kRight,
     0},
    {"left Super is command",
     {true, 0, XK_Super_L, XK_Super_L},
     0x5B,
     key_flags::kCommand | key_flags::kLeft,
     0},
    {"Caps Lock press turns the lock on",
     {true, 0, XK_Caps_Lock, XK_Caps_Lock},
     0x14,
     key_flags::kCapsLock,
     0},
    {"Num Lock press turns the lock off", {true, kMod2, XK_Num_Lock, XK_Num_Lock}, 0x90, 0, 0},
    {"a held key repeats", {true, 0, XK_a, XK_a, true}, 0x41, key_flags::kRepeat, u'a'},
    {"Shift+Tab", {true, kShift, XK_ISO_Left_Tab, XK_Tab}, 0x09, key_flags::kShift, 0x09},
    {"semicolon is OEM_1", {true, 0, XK_semicolon, XK_semicolon}, 0xBA, 0, u';'},
    {"apostrophe is OEM_7", {true, 0, XK_apostrophe, XK_apostrophe}, 0xDE, 0, u'\''},
    {"browser back", {true, 0, XF86XK_Back, XF86XK_Back}, 0xA6, 0, 0},
    {"a Unicode keysym types its code point", {true, 0, 0x010003B1, 0x010003B1}, 0, 0, 0x3B1},
    {"Escape", {true, 0, XK_Escape, XK_Escape}, 0x1B, 0, 0x1B},
};

TEST(KeyMapping, PressesBecomeRawKeyDownAndCharEvents) {
  for (const MappingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Default masks: the rows rely on them reading Mod1 as Alt, Mod2 as Num Lock and Mod4 as
    // Super.
    const std::vector<KeyEvent> events = KeyEventsOf(c.key, ModifierMasks());
    // Must be fatal, because events[0] and events[1] are indexed below.
    ASSERT_EQ(events.size(), c.character ? 2u : 1u);
    EXPECT_EQ(events[0].type, KeyEventType::kRawKeyDown);
    EXPECT_EQ(events[0].windows_key_code, c.windows_key_code);
    // The native code is the keysym with modifiers applied, so Shift+1 gives XK_exclam here
    // although its windows_key_code is that of the plain 1.
    EXPECT_EQ(events[0].native_key_code, static_cast<int>(c.key.keysym));
    EXPECT_EQ(events[0].modifiers, c.modifiers);
    // The raw key down carries the character too, not just the char event after it.
    EXPECT_EQ(events[0].character, c.character);
    if (c.character) {
      EXPECT_EQ(events[1].type, KeyEventType::kChar);
      EXPECT_EQ(events[1].character, c.character);
    }
  }
}

// On a release the X state still includes the key being let go, so the mapping has to take it out:
// left Shift up arrives with kShift and keeps only kLeft. A lock differs, since letting go of Caps
// Lock does not end it.
TEST(KeyMapping, ReleasesAreOneKeyUpWithTheModifierGone) {
  struct ReleaseCase {
    const char* what;
    NativeKey key;
    uint32_t modifiers;
  };
  const ReleaseCase cases[] = {
      {"F12 up", {false, 0, XK_F12, XK_F12}, 0},
      {"left Shift up", {false, kShift, XK_Shift_L, XK_Shift_L}, key_flags::kLeft},
      {"Caps Lock up keeps the lock",
       {false, kLock, XK_Caps_Lock, XK_Caps_Lock},
       key_flags::kCapsLock},
      {"a release is never a repeat", {false, 0, XK_a, XK_a, true}, 0},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<KeyEvent> events = KeyEventsOf(c.key, ModifierMasks());
    // One event even for a key that types, such as the released a: no char event goes with a
    // release.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, KeyEventType::kKeyUp);
    EXPECT_EQ(events[0].modifiers, c.modifiers);
  }
}

TEST(KeyMapping, ModifierMasksFollowTheServersMap) {
  // Alt on Mod3 and Super on Mod1, as some layouts have it.
  ModifierMasks masks;
  masks.alt = 1u << 5;
  masks.super = kMod1;
  // State 0x28, Mod1 and Mod3 together. By default Mod1 is Alt and Super is Mod4, so kCommand can
  // only appear here if the masks passed in are used.
  const NativeKey key{true, kMod1 | (1u << 5), XK_x, XK_x};
  EXPECT_EQ(ModifiersOf(key, masks), key_flags::kAlt | key_flags::kCommand);
}

}  // namespace
}  // namespace cefrt::x11::testing
