// The window requests, checked through what a second X client sees.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 6161;

// Runs every test once per environment. The base class depends on the template parameter, so its
// members have to be reached through `this->`; `kWindowManager` tells a test which environment it
// is in.
template <typename Environment>
class WindowDutiesTest : public XServerTest<Environment> {
 protected:
  // The state is a list of atoms in no fixed order, so the name is turned into an atom and
  // searched for.
  bool HasState(Window window, const char* state) {
    const std::vector<Atom> states = this->client().NetWmState(window);
    return std::count(states.begin(), states.end(), this->client().atom(state)) > 0;
  }
};
TYPED_TEST_SUITE(WindowDutiesTest, BothEnvironments, EnvironmentNames);

TYPED_TEST(WindowDutiesTest, MaximizeFillsTheWorkArea) {
  const Window window = this->CreateManagedWindow(kPid);
  this->services().Maximize(window);
  TestClient& client = this->client();
  // With no manager there is no work area or frame, so the window itself has to cover the whole
  // root window.
  if (!this->kWindowManager) {
    EXPECT_TRUE(WaitUntil([&] { return client.RootRect(window) == client.RootSize(); }));
    return;
  }
  // The manager may set the two states before it has finished resizing, so the geometry gets a
  // wait of its own below.
  EXPECT_TRUE(WaitUntil([&] {
    return this->HasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           this->HasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
  }));
  const std::optional<Rect> area = client.WorkArea();
  // Needed before the comparison: two empty optionals are equal, so a missing work area and a
  // missing frame would otherwise pass as a match.
  ASSERT_TRUE(area);
  // The frame is compared, not the client window, because the manager's decorations take up part
  // of the work area.
  EXPECT_TRUE(WaitUntil([&] { return client.FrameRect(window) == area; }))
      << "frame " << client.FrameRect(window).value_or(Rect{}).width << "x"
      << client.FrameRect(window).value_or(Rect{}).height << ", work area " << area->width << "x"
      << area->height;
}

TYPED_TEST(WindowDutiesTest, SetTitleWritesBothNamesInUtf8) {
  const Window window = this->CreateManagedWindow(kPid);
  TestClient& client = this->client();
  // The second title is split into two literals because a hex escape takes in all hex digits after
  // it: in "\x9Cber" the b and e would become part of the escape.
  struct Case {
    const char* title;
  } cases[] = {{"Quintar \xE2\x80\x94 Aurelith"},  // em dash: outside Latin-1
               {"\xC3\x9C"
                "ber caf\xC3\xA9"},                             // Latin-1 only
               {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80"}};  // CJK and a 4-byte sequence
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    this->services().SetTitle(window, c.title);
    Atom type = None;
    // The two names are two requests: wait for both.
    EXPECT_TRUE(WaitUntil([&] {
      // WM_NAME is compared after decoding, since it may be stored in another encoding than
      // _NET_WM_NAME, whose raw bytes must already be the UTF-8 title. `type` keeps the value from
      // the last poll.
      return client.Bytes(window, client.atom("_NET_WM_NAME"), &type) == c.title &&
             client.WmNameAsUtf8(window) == c.title;
    }));
    EXPECT_EQ(type, client.atom("UTF8_STRING"));
    EXPECT_EQ(client.WmNameAsUtf8(window), c.title);
  }
}

// The engine writes its page title into both names at each title change; ours comes back.
TYPED_TEST(WindowDutiesTest, ATitleWrittenOverByTheWindowsOwnerIsRestored) {
  const Window window = this->CreateManagedWindow(kPid);
  TestClient& client = this->client();
  const std::string ours = "Quintar \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC";
  this->services().SetTitle(window, ours);
  // Wait until our title is in place; otherwise its first, delayed write could land after the
  // overwrite below and look like a restore.
  ASSERT_TRUE(WaitUntil([&] { return client.WmNameAsUtf8(window) == ours; }));
  // Each write hits one property only, so a change to either name alone has to bring our title
  // back.
  const struct {
    const char* what;
    const char* property;
    const char* type;
  } writes[] = {{"_NET_WM_NAME", "_NET_WM_NAME", "UTF8_STRING"},
                {"WM_NAME as STRING", "WM_NAME", "STRING"}};
  for (const auto& write : writes) {
    SCOPED_TRACE(write.what);
    const std::string theirs = "page title";
    XChangeProperty(client.display(), window, client.atom(write.property), client.atom(write.type),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(theirs.data()),
                    static_cast<int>(theirs.size()));
    // The overwrite has reached the server before polling starts, so a match below means that the
    // title was written again, not that the old one was still there.
    client.Sync();
    EXPECT_TRUE(WaitUntil([&] {
      return client.Bytes(window, client.atom("_NET_WM_NAME")) == ours &&
             client.WmNameAsUtf8(window) == ours;
    }));
  }
}

// WM_DELETE_WINDOW is a protocol a window opts into through WM_PROTOCOLS. The polite window must
// get exactly one request; the plain one must get none and must not be destroyed instead.
TYPED_TEST(WindowDutiesTest, RequestCloseAsksOnlyWindowsThatTakeDeleteWindow) {
  const Window polite = this->CreateManagedWindow(kPid, /*delete_protocol=*/true);
  const Window plain = this->CreateManagedWindow(kPid, /*delete_protocol=*/false);
  this->services().RequestClose(polite);
  this->services().RequestClose(plain);
  ASSERT_TRUE(Fence(this->services()));
  ASSERT_TRUE(Fence(this->services()));  // each close waits for a server timestamp first
  EXPECT_EQ(this->client().TakeDeleteRequests(polite), 1);
  EXPECT_EQ(this->client().TakeDeleteRequests(plain), 0);
  EXPECT_NE(this->client().MapState(plain), -1) << "the window must survive";
}

TYPED_TEST(WindowDutiesTest, ShowHideResizeMinimize) {
  const Window window = this->CreateManagedWindow(kPid);
  TestClient& client = this->client();
  X11Services& services = this->services();
  // The steps share one window and build on each other: Show needs the window hidden before it,
  // ShowAfterMinimize needs it minimized. `needs_manager` marks the steps that wait for WM_STATE,
  // a property the window manager writes.
  struct Step {
    const char* name;
    std::function<void()> request;
    std::function<bool()> done;
    bool needs_manager;
  } steps[] = {
      {"Resize", [&] { services.Resize(window, 640, 360); },
       [&] {
         // Only the size is checked, as the request names no position.
         const Rect r = client.RootRect(window);
         return r.width == 640 && r.height == 360;
       },
       false},
      {"Hide", [&] { services.Hide(window); },
       [&] {
         // A minimized window is usually unmapped too but stays in the manager's client list, so
         // leaving the list is what shows that it was really withdrawn.
         return client.MapState(window) == IsUnmapped &&
                (!this->kWindowManager || !client.InClientList(window));
       },
       false},
      {"Show", [&] { services.Show(window); },
       [&] { return client.MapState(window) == IsViewable; }, false},
      {"Minimize", [&] { services.Minimize(window); },
       [&] { return client.WmState(window) == IconicState; }, true},
      {"ShowAfterMinimize", [&] { services.Show(window); },
       [&] { return client.WmState(window) == NormalState; }, true},
  };
  for (const Step& step : steps) {
    if (step.needs_manager && !this->kWindowManager) continue;
    SCOPED_TRACE(step.name);
    step.request();
    // Not fatal, so later steps still run after a failure, but they then start from a state they
    // did not expect; look at the first failing step.
    EXPECT_TRUE(WaitUntil(step.done));
  }
}

}  // namespace
}  // namespace cefrt::x11::testing
