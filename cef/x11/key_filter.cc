#include "cef/x11/key_filter.h"

#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <iterator>
#include <utility>
#include <vector>

namespace cefrt::x11 {
namespace {

constexpr unsigned kBackButton = 8;
constexpr unsigned kForwardButton = 9;

bool IsHistoryButton(unsigned button) {
  return button == kBackButton || button == kForwardButton;
}

// The wheel's buttons: up, down, left, right.
constexpr unsigned kWheelButtons[] = {4, 5, 6, 7};

bool IsWheelButton(unsigned button) {
  return button >= 4 && button <= 7;
}

// The modifier bits a button grab matches exactly; Control is the one that zooms.
constexpr unsigned kOtherModifiers[] = {ShiftMask, LockMask, Mod1Mask, Mod2Mask,
                                        Mod3Mask,  Mod4Mask, Mod5Mask};

// Every modifier state with Control in it (a grab names its modifiers exactly, and Num Lock
// or Caps Lock may be on).
std::vector<unsigned> ControlStates() {
  std::vector<unsigned> states;
  const unsigned count = 1u << std::size(kOtherModifiers);
  for (unsigned bits = 0; bits < count; ++bits) {
    unsigned state = ControlMask;
    for (size_t i = 0; i < std::size(kOtherModifiers); ++i) {
      if (bits & (1u << i)) state |= kOtherModifiers[i];
    }
    states.push_back(state);
  }
  return states;
}

// Ctrl+wheel zooms the page unless the page consumes it. Held here, the engine never gets it,
// and the page needs no wheel listener that is not passive.
bool IsZoomWheel(const XButtonEvent& event) {
  return IsWheelButton(event.button) && (event.state & ControlMask);
}

KeySym KeysymAt(Display* display, KeyCode keycode, int group, int level) {
  return XkbKeycodeToKeysym(display, keycode, group, level);
}

}  // namespace

KeyFilter::KeyFilter(Display* display, Window root)
    : display_(display), root_(root), channel_(std::make_shared<AnswerChannel>()) {
  // Held keys repeat as presses only; without this each repeat would come with a fake
  // release, and the engine would get repeats of keys whose press was swallowed.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display_, True, &supported);
  ReadModifierMasks();
  SelectRawKeyEvents();
}

KeyFilter::~KeyFilter() {
  Detach();
}

void KeyFilter::Attach(XEventLoop* loop) {
  MutexLock lock(channel_->mutex);
  channel_->loop = loop;
}

void KeyFilter::Detach() {
  MutexLock lock(channel_->mutex);
  channel_->loop = nullptr;
}

void KeyFilter::SetHandlers(KeyFilterHandlers handlers) {
  handlers_ = std::move(handlers);
}

void KeyFilter::Filter(Window window) {
  const unsigned long first = NextRequest(display_);
  // Pointer events go on as usual; the keyboard freezes on each key until we answer.
  XGrabKey(display_, AnyKey, AnyModifier, window, False, GrabModeAsync, GrabModeSync);
  for (unsigned button : {kBackButton, kForwardButton}) {
    XGrabButton(display_, button, AnyModifier, window, False, ButtonPressMask | ButtonReleaseMask,
                GrabModeAsync, GrabModeAsync, None, None);
  }
  static const std::vector<unsigned> control_states = ControlStates();
  for (unsigned button : kWheelButtons) {
    for (unsigned state : control_states) {
      XGrabButton(display_, button, state, window, False, ButtonPressMask | ButtonReleaseMask,
                  GrabModeAsync, GrabModeAsync, None, None);
    }
  }
  grab_serials_[window] = {first, NextRequest(display_)};
  XFlush(display_);
}

void KeyFilter::Forget(Window window) {
  grab_serials_.erase(window);
  // The server ends a grab whose window goes, and thaws the keyboard with it.
  if (held_ && held_->window == window) held_.reset();
  if (grab_serials_.empty()) grab_key_.reset();
}

bool KeyFilter::OnEvent(XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      return OnKey(event.xkey);
    case ButtonPress:
    case ButtonRelease:
      return grab_serials_.count(event.xbutton.window) &&
             (IsHistoryButton(event.xbutton.button) || IsZoomWheel(event.xbutton));
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      if (event.xmapping.request == MappingModifier) ReadModifierMasks();
      return false;
    case DestroyNotify:
      Forget(event.xdestroywindow.window);
      return false;
    case GenericEvent:
      if (event.xcookie.extension != xi_opcode_) return false;
      OnRawEvent(event);
      return true;
    default:
      return false;
  }
}

bool KeyFilter::OnError(const XErrorRecord& error) {
  if (error.request_code != X_GrabKey && error.request_code != X_GrabButton) return false;
  if (error.error_code == BadWindow) return false;  // the window went: not ours to say
  for (const auto& [window, serials] : grab_serials_) {
    if (error.serial < serials.first || error.serial >= serials.second) continue;
    if (handlers_.on_failure) {
      handlers_.on_failure(window, "another client holds a grab on the engine's window (X error " +
                                       std::to_string(error.error_code) + ")");
    }
    return true;
  }
  return false;
}

int KeyFilter::CheckDeadline() {
  if (!held_) return -1;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - held_->since);
  if (waited < deadline_) return static_cast<int>((deadline_ - waited).count()) + 1;
  const Held held = *held_;
  held_.reset();
  Release(held, /*swallow=*/true);
  if (handlers_.on_stall) handlers_.on_stall(waited);
  return -1;
}

bool KeyFilter::OnKey(XKeyEvent& event) {
  if (!grab_serials_.count(event.window)) return false;
  const bool press = event.type == KeyPress;
  const NativeKey key = Describe(event, press);
  if (press) {
    down_.insert(event.keycode);
  } else {
    down_.erase(event.keycode);
  }
  // The keyboard is frozen while an event is held, so a second one cannot come; should it,
  // the older is dropped rather than left waiting.
  if (held_) Release(*std::exchange(held_, std::nullopt), /*swallow=*/true);
  bool frozen = true;
  if (press && !grab_key_) {
    grab_key_ = event.keycode;  // this press started a passive grab
  } else if (!press && grab_key_ == event.keycode) {
    grab_key_.reset();
    frozen = false;
  }
  held_ = Held{next_id_++,
               event.window,
               event.time,
               event.keycode,
               press,
               frozen,
               std::chrono::steady_clock::now()};
  const uint64_t id = held_->id;
  if (!handlers_.decide) {
    Answer(id, /*swallow=*/true);
    return true;
  }
  handlers_.decide(event.window, KeyEventsOf(key, masks_), MakeAnswer(id));
  return true;
}

void KeyFilter::OnRawEvent(XEvent& event) {
  if (!XGetEventData(display_, &event.xcookie)) return;
  // Releases outside our grabs go straight to the engine; only raw events tell us of them.
  if (event.xcookie.evtype == XI_RawKeyRelease) {
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    down_.erase(static_cast<unsigned>(raw->detail));
  }
  XFreeEventData(display_, &event.xcookie);
}

NativeKey KeyFilter::Describe(XKeyEvent& event, bool press) {
  NativeKey key;
  key.press = press;
  key.state = event.state;
  char text[16];
  KeySym keysym = NoSymbol;
  XLookupString(&event, text, sizeof(text), &keysym, nullptr);
  key.keysym = keysym;
  const int group = static_cast<int>((event.state >> 13) & 3);
  key.base_keysym = KeysymAt(display_, static_cast<KeyCode>(event.keycode), group, 0);
  if (key.base_keysym == NoSymbol) {
    key.base_keysym = KeysymAt(display_, static_cast<KeyCode>(event.keycode), 0, 0);
  }
  key.repeat = press && down_.count(event.keycode) > 0;
  return key;
}

KeyAnswer KeyFilter::MakeAnswer(uint64_t id) {
  auto given = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<AnswerChannel> weak = channel_;
  return [this, weak, given, id](bool swallow) {
    if (given->exchange(true)) return;
    std::shared_ptr<AnswerChannel> channel = weak.lock();
    if (!channel) return;
    MutexLock lock(channel->mutex);
    if (channel->loop) channel->loop->Post([this, id, swallow] { Answer(id, swallow); });
  };
}

void KeyFilter::Answer(uint64_t id, bool swallow) {
  // A late answer finds its event already swallowed.
  if (!held_ || held_->id != id) return;
  Release(*std::exchange(held_, std::nullopt), swallow);
}

void KeyFilter::Release(const Held& held, bool swallow) {
  // The engine gets no release of a key whose press it never had.
  const bool drop = swallow || (!held.press && !passed_.count(held.keycode));
  if (held.press) {
    if (drop) {
      passed_.erase(held.keycode);
    } else {
      passed_.insert(held.keycode);
    }
  }
  if (!held.frozen) return;
  // A replay ends the grab; a swallow keeps it until its key is released.
  if (!drop) grab_key_.reset();
  XAllowEvents(display_, drop ? SyncKeyboard : ReplayKeyboard, held.time);
  XFlush(display_);
}

void KeyFilter::ReadModifierMasks() {
  XModifierKeymap* map = XGetModifierMapping(display_);
  if (!map) return;
  ModifierMasks masks{0, 0, 0, 0};
  // Mod1..Mod5 are the modifier map's entries 3..7.
  for (int row = Mod1MapIndex; row <= Mod5MapIndex; ++row) {
    const unsigned mask = 1u << row;
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode keycode = map->modifiermap[row * map->max_keypermod + i];
      if (keycode == 0) continue;
      for (int level = 0; level < 2; ++level) {
        switch (KeysymAt(display_, keycode, 0, level)) {
          case XK_Alt_L:
          case XK_Alt_R:
          case XK_Meta_L:
          case XK_Meta_R:
            masks.alt |= mask;
            break;
          case XK_Super_L:
          case XK_Super_R:
          case XK_Hyper_L:
          case XK_Hyper_R:
            masks.super |= mask;
            break;
          case XK_Num_Lock:
            masks.num_lock |= mask;
            break;
          case XK_ISO_Level3_Shift:
          case XK_Mode_switch:
            masks.altgr |= mask;
            break;
        }
      }
    }
  }
  XFreeModifiermap(map);
  masks_ = masks;
}

void KeyFilter::SelectRawKeyEvents() {
  int event_base = 0, error_base = 0;
  if (!XQueryExtension(display_, "XInputExtension", &xi_opcode_, &event_base, &error_base)) {
    xi_opcode_ = -1;
    return;
  }
  // 2.1 and later deliver raw events whoever holds a grab.
  int major = 2, minor = 2;
  if (XIQueryVersion(display_, &major, &minor) != Success) {
    xi_opcode_ = -1;
    return;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllDevices, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(display_, root_, &mask, 1);
}

}  // namespace cefrt::x11
