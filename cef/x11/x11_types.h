// Plain types shared by the X11 layer's public and internal headers; no Xlib here.
#ifndef CEF_X11_X11_TYPES_H_
#define CEF_X11_X11_TYPES_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace cefrt::x11 {

// An X window id (Xlib's Window, an XID).
using WindowId = unsigned long;

// Invoked on the X thread.
struct WindowCallbacks {
  // The window was destroyed, or a request on it found it already gone. Fires at most once.
  std::function<void()> on_destroyed;
  // The window (or a window inside it) really gained keyboard focus; grab noise is not reported.
  std::function<void()> on_focus_in;
  // It really lost keyboard focus.
  std::function<void()> on_focus_out;
};

// Sees every X event on the X thread before the layer does; returns true to consume it.
using XEventFilter = std::function<bool(XEvent&)>;

// A key event as the framework reports it on Linux; the browser layer hands it on as the
// framework's key event.
enum class KeyEventType { kRawKeyDown, kKeyUp, kChar };

// Modifier flags, with the bit values of the framework's event flags.
namespace key_flags {
constexpr uint32_t kCapsLock = 1u << 0;
constexpr uint32_t kShift = 1u << 1;
constexpr uint32_t kControl = 1u << 2;
constexpr uint32_t kAlt = 1u << 3;
constexpr uint32_t kCommand = 1u << 7;
constexpr uint32_t kNumLock = 1u << 8;
constexpr uint32_t kKeypad = 1u << 9;
constexpr uint32_t kLeft = 1u << 10;
constexpr uint32_t kRight = 1u << 11;
constexpr uint32_t kAltGr = 1u << 12;
constexpr uint32_t kRepeat = 1u << 13;
}  // namespace key_flags

struct KeyEvent {
  KeyEventType type = KeyEventType::kRawKeyDown;
  uint32_t modifiers = 0;    // key_flags
  int windows_key_code = 0;  // Windows virtual-key code
  int native_key_code = 0;   // the keysym
  bool is_system_key = false;
  char16_t character = 0;
  char16_t unmodified_character = 0;
};

// Answers a held key event: true swallows it, false gives it to the engine. Any thread; only
// the first call counts.
using KeyAnswer = std::function<void(bool swallow)>;

// Invoked on the X thread.
struct KeyFilterHandlers {
  // Decides a held key event of |window|: |events| are what it means to the framework (a
  // press is a raw key-down and, when it types a character, a char event). Must not block;
  // call |answer| from any thread.
  std::function<void(WindowId window, std::vector<KeyEvent> events, KeyAnswer answer)> decide;
  // A held event waited past the deadline and was swallowed.
  std::function<void(std::chrono::milliseconds waited)> on_stall;
  // A window could not be grabbed: keys would reach it unfiltered.
  std::function<void(WindowId window, std::string why)> on_failure;
};

}  // namespace cefrt::x11

#endif  // CEF_X11_X11_TYPES_H_
