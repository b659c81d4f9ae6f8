// The native key pre-filter against a private X server: held keys reach the window only when
// passed, late answers swallow, and without a decider nothing gets through.
#include "tests/x11/x11_test_support.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 6161;

class KeyFilterTest : public XServerTest<WithoutWindowManager> {
 protected:
  // A focused window that selects key events, as the engine's window does, grabbed by the
  // layer.
  Window FilteredWindow() {
    const Window window = CreateManagedWindow(kPid);
    Display* display = client().display();
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
    // As the engine does: held keys repeat as presses only.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return client().MapState(window) == IsViewable; }));
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    client().Sync();
    services().FilterKeysOf(window);
    EXPECT_TRUE(Fence(services()));
    return window;
  }

  void Type(KeySym keysym) {
    Display* display = client().display();
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    client().Sync();
  }

  // The next key event queued for |window|, "+x" for a press and "-x" for a release; empty
  // when none is.
  std::string NextKey(Window window) {
    XEvent event;
    if (!XCheckWindowEvent(client().display(), window, KeyPressMask | KeyReleaseMask, &event)) {
      return std::string();
    }
    const KeySym keysym = XLookupKeysym(&event.xkey, 0);
    return (event.type == KeyPress ? "+" : "-") + std::string(XKeysymToString(keysym));
  }

  // The key events that reached |window| up to |last|. Keys reach the window in the order
  // they were typed, so once |last| is in, nothing typed before it can still come.
  std::vector<std::string> ReceivedThrough(Window window, const std::string& last) {
    std::vector<std::string> got;
    const auto until = std::chrono::steady_clock::now() + kWaitTimeout;
    while ((got.empty() || got.back() != last) && std::chrono::steady_clock::now() < until) {
      std::string key = NextKey(window);
      if (key.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else {
        got.push_back(std::move(key));
      }
    }
    return got;
  }

  // The key events that reached |window| once the X thread has answered every key it held.
  std::vector<std::string> ReceivedSoFar(Window window) {
    EXPECT_TRUE(Fence(services()));
    client().Sync();
    std::vector<std::string> got;
    for (std::string key = NextKey(window); !key.empty(); key = NextKey(window)) {
      got.push_back(std::move(key));
    }
    return got;
  }

  // The modifier state the server reports with the pointer.
  unsigned PointerState() {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(client().display(), DefaultRootWindow(client().display()), &root, &child, &root_x,
                  &root_y, &x, &y, &mask);
    return mask;
  }

  size_t KeyDownsAsked(Recorder<KeyEvent>& asked) {
    const std::vector<KeyEvent> events = asked.values();
    return std::count_if(events.begin(), events.end(), [](const KeyEvent& event) {
      return event.type == KeyEventType::kRawKeyDown;
    });
  }

  // Swallows F12, passes everything else; records what it was asked.
  KeyFilterHandlers SwallowF12(Recorder<KeyEvent>& asked) {
    KeyFilterHandlers handlers;
    handlers.decide = [add = asked.Callback()](WindowId, std::vector<KeyEvent> events,
                                               KeyAnswer answer) {
      for (const KeyEvent& event : events) add(event);
      answer(events[0].windows_key_code == 0x7B);
    };
    return handlers;
  }
};

TEST_F(KeyFilterTest, PassedKeysReachTheWindowAndSwallowedOnesNever) {
  Recorder<KeyEvent> asked;
  services().SetKeyFilterHandlers(SwallowF12(asked));
  const Window window = FilteredWindow();
  Type(XK_a);
  Type(XK_F12);
  Type(XK_b);
  const std::vector<std::string> expected = {"+a", "-a", "+b", "-b"};
  EXPECT_EQ(ReceivedThrough(window, "-b"), expected);
  // a and b went to the engine with their presses, so their releases were not held; the
  // release of F12 was, and was asked about.
  std::vector<KeyEventType> types;
  for (const KeyEvent& event : asked.values()) types.push_back(event.type);
  const std::vector<KeyEventType> expected_types = {KeyEventType::kRawKeyDown, KeyEventType::kChar,
                                                    KeyEventType::kRawKeyDown, KeyEventType::kKeyUp,
                                                    KeyEventType::kRawKeyDown, KeyEventType::kChar};
  EXPECT_EQ(types, expected_types);
  EXPECT_EQ(asked.values()[2].native_key_code, XK_F12);
}

TEST_F(KeyFilterTest, AnAnswerPastTheDeadlineFindsTheKeySwallowed) {
  std::mutex mutex;
  std::vector<KeyAnswer> late;
  CallCounter stalls;
  KeyFilterHandlers handlers;
  handlers.decide = [&](WindowId, std::vector<KeyEvent> events, KeyAnswer answer) {
    // z, typed last, passes at once: once it is in, the late key had its chance to come.
    if (events[0].native_key_code == XK_z) return answer(false);
    std::lock_guard<std::mutex> lock(mutex);
    late.push_back(answer);  // never answered in time
  };
  handlers.on_stall = [add = stalls.Callback()](std::chrono::milliseconds) { add(); };
  services().SetKeyFilterHandlers(std::move(handlers));
  services().SetKeyDeadline(std::chrono::milliseconds(50));
  const Window window = FilteredWindow();
  Type(XK_a);
  ASSERT_TRUE(stalls.WaitForCount(1));
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (KeyAnswer& answer : late) answer(false);  // too late: nothing is replayed
  }
  Type(XK_z);
  EXPECT_EQ(ReceivedThrough(window, "-z"), (std::vector<std::string>{"+z", "-z"}));
}

TEST_F(KeyFilterTest, WithoutADeciderNoKeyGetsThrough) {
  const Window window = FilteredWindow();
  Type(XK_a);
  Type(XK_Return);
  EXPECT_EQ(ReceivedSoFar(window), std::vector<std::string>());
}

TEST_F(KeyFilterTest, AHeldKeyRepeatsAsPressesMarkedRepeat) {
  Recorder<KeyEvent> asked;
  services().SetKeyFilterHandlers(SwallowF12(asked));
  const Window window = FilteredWindow();
  Display* display = client().display();
  const KeyCode code = XKeysymToKeycode(display, XK_x);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  client().Sync();
  // Held past the server's repeat delay: the first press and two repeats were asked about.
  ASSERT_TRUE(WaitUntil([&] { return KeyDownsAsked(asked) >= 3; }));
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  client().Sync();
  const std::vector<std::string> got = ReceivedThrough(window, "-x");
  ASSERT_GT(got.size(), 3u);
  EXPECT_EQ(got.back(), "-x");
  EXPECT_EQ(std::count(got.begin(), got.end(), "-x"), 1) << "a repeat came with a release";
  std::vector<bool> repeats;
  for (const KeyEvent& event : asked.values()) {
    if (event.type == KeyEventType::kRawKeyDown) {
      repeats.push_back(event.modifiers & key_flags::kRepeat);
    }
  }
  ASSERT_GT(repeats.size(), 2u);
  EXPECT_FALSE(repeats.front());
  EXPECT_TRUE(std::all_of(repeats.begin() + 1, repeats.end(), [](bool r) { return r; }));
  // Pressed again after its release: no repeat.
  Type(XK_x);
  ReceivedThrough(window, "-x");
  const std::vector<KeyEvent> all = asked.values();
  EXPECT_FALSE(all[all.size() - 2].modifiers & key_flags::kRepeat);
}

// Zoom by the wheel is held back whatever else is held with Control (Num Lock, Shift); the
// wheel alone and with Shift still scrolls. The engine would zoom on the first row.
TEST_F(KeyFilterTest, TheWheelWithControlNeverReachesTheWindow) {
  Recorder<KeyEvent> asked;
  services().SetKeyFilterHandlers(SwallowF12(asked));
  const Window window = FilteredWindow();
  Display* display = client().display();
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask | ButtonPressMask);
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 5, 5, &x, &y, &child);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  struct Row {
    std::vector<KeySym> held;
    unsigned button;
    bool reaches;
  };
  const Row rows[] = {
      {{XK_Control_L}, 4, false},
      {{XK_Control_L}, 5, false},
      {{XK_Control_L, XK_Shift_L}, 6, false},
      {{XK_Num_Lock, XK_Control_L}, 7, false},  // Num Lock stays on from here
      {{}, 4, true},
      {{XK_Shift_L}, 5, true},
  };
  for (const Row& row : rows) {
    for (KeySym key : row.held) {
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    }
    // The keyboard is frozen while the filter holds a key; the pointer is not.
    unsigned want = 0;
    for (KeySym key : row.held) {
      want |= key == XK_Control_L ? ControlMask : key == XK_Shift_L ? ShiftMask : 0;
    }
    EXPECT_TRUE(WaitUntil([&] { return (PointerState() & (ControlMask | ShiftMask)) == want; }));
    XTestFakeButtonEvent(display, row.button, True, CurrentTime);
    XTestFakeButtonEvent(display, row.button, False, CurrentTime);
    for (KeySym key : row.held) {
      XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    }
    // A typed key behind the click: once it is in, the click had its chance to come.
    Type(XK_z);
    ReceivedThrough(window, "-z");
    EXPECT_TRUE(Fence(services()));
    client().Sync();
    XEvent event;
    const bool reached = XCheckWindowEvent(display, window, ButtonPressMask, &event);
    EXPECT_EQ(reached, row.reaches) << "button " << row.button;
    while (XCheckWindowEvent(display, window, ButtonPressMask, &event)) {
    }
  }
}

TEST_F(KeyFilterTest, AWindowThatCannotBeGrabbedIsReported) {
  const Window window = CreateManagedWindow(kPid);
  // Another client holds every key of the window already: our grab fails.
  XGrabKey(client().display(), AnyKey, AnyModifier, window, False, GrabModeAsync, GrabModeAsync);
  client().Sync();
  Recorder<WindowId> failed;
  KeyFilterHandlers handlers;
  handlers.on_failure = [add = failed.Callback()](WindowId window, std::string) { add(window); };
  services().SetKeyFilterHandlers(std::move(handlers));
  services().FilterKeysOf(window);
  ASSERT_TRUE(failed.WaitForCount(1));
  EXPECT_EQ(failed.values()[0], window);
}

}  // namespace
}  // namespace cefrt::x11::testing
