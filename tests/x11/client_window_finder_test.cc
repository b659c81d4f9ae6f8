// Window lookup by _NET_WM_PID, with openbox (_NET_CLIENT_LIST) and without a manager.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include <X11/Xatom.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 4242;
constexpr unsigned long kOtherPid = 4343;

template <typename Environment>
class ClientWindowLookup : public XServerTest<Environment> {};
TYPED_TEST_SUITE(ClientWindowLookup, BothEnvironments, EnvironmentNames);

TYPED_TEST(ClientWindowLookup, ReportsEachWindowOfThePidOnce) {
  const Window before = this->CreateManagedWindow(kPid);
  const Window foreign = this->CreateManagedWindow(kOtherPid);
  Recorder<WindowId> reported;
  this->services().WatchClientWindowsOf(kPid, reported.Callback());
  ASSERT_TRUE(reported.WaitForCount(1));

  const Window after = this->CreateManagedWindow(kPid);
  ASSERT_TRUE(reported.WaitForCount(2));

  // Withdrawing and mapping again leaves and re-enters the client list: still the same window.
  XWithdrawWindow(this->client().display(), before, 0);
  this->client().Sync();
  if (this->kWindowManager) {
    ASSERT_TRUE(WaitUntil([&] { return !this->client().InClientList(before); }));
  }
  XMapWindow(this->client().display(), before);
  this->CreateManagedWindow(kOtherPid);  // one more change of the list, after the map
  this->client().Sync();
  if (this->kWindowManager) {
    ASSERT_TRUE(WaitUntil([&] { return this->client().InClientList(before); }));
  }
  ASSERT_TRUE(Fence(this->services()));

  EXPECT_EQ(reported.Count(before), 1u);
  EXPECT_EQ(reported.Count(after), 1u);
  EXPECT_EQ(reported.Count(foreign), 0u);
  EXPECT_EQ(reported.values().size(), 2u);
}

TYPED_TEST(ClientWindowLookup, EveryWatcherOfThePidHearsOfItsWindows) {
  const Window window = this->CreateManagedWindow(kPid);
  Recorder<WindowId> first, second;
  this->services().WatchClientWindowsOf(kPid, first.Callback());
  this->services().WatchClientWindowsOf(kPid, second.Callback());
  ASSERT_TRUE(first.WaitForCount(1));
  ASSERT_TRUE(second.WaitForCount(1));
  EXPECT_EQ(first.values()[0], window);
  EXPECT_EQ(second.values()[0], window);
}

TYPED_TEST(ClientWindowLookup, UnmappedWindowIsReportedWhenItAppears) {
  Recorder<WindowId> reported;
  this->services().WatchClientWindowsOf(kPid, reported.Callback());
  Display* display = this->client().display();
  Window window = XCreateSimpleWindow(display, this->client().root(), 0, 0, 100, 100, 0, 0, 0);
  this->client().SetPid(window, kPid);
  this->client().Sync();
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_TRUE(reported.values().empty());

  XMapWindow(display, window);
  this->client().Sync();
  ASSERT_TRUE(reported.WaitForCount(1));
  EXPECT_EQ(reported.values()[0], window);
}

// Window ids come from the client; xcb lets the test choose one and use it twice.
class XcbWindowMaker {
 public:
  explicit XcbWindowMaker(const std::string& display_name)
      : connection_(xcb_connect(display_name.c_str(), nullptr)) {}
  ~XcbWindowMaker() { xcb_disconnect(connection_); }
  uint32_t NewId() { return xcb_generate_id(connection_); }

  void Create(uint32_t id, unsigned long pid) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const uint32_t value = static_cast<uint32_t>(pid);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, 11, "_NET_WM_PID"), nullptr);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atom->atom, XCB_ATOM_CARDINAL,
                        32, 1, &value);
    free(atom);
    xcb_map_window(connection_, id);
    Sync();
  }
  void Destroy(uint32_t id) {
    xcb_destroy_window(connection_, id);
    Sync();
  }

 private:
  void Sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
  xcb_connection_t* connection_;
};

TYPED_TEST(ClientWindowLookup, ReusedIdIsReportedAgainAfterDestruction) {
  XcbWindowMaker maker(this->outcome_.server->display_name());
  const uint32_t id = maker.NewId();
  Recorder<WindowId> reported;
  CallCounter destroyed;
  this->services().WatchClientWindowsOf(kPid, [&](WindowId window) {
    reported.Add(window);
    this->services().Watch(window, {destroyed.Callback(), nullptr});
  });

  maker.Create(id, kPid);
  ASSERT_TRUE(reported.WaitForCount(1));
  maker.Destroy(id);
  ASSERT_TRUE(destroyed.WaitForCount(1));
  maker.Create(id, kPid);
  ASSERT_TRUE(reported.WaitForCount(2));
  EXPECT_EQ(reported.values(), (std::vector<WindowId>{id, id}));
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_EQ(destroyed.count(), 1u);
}

}  // namespace
}  // namespace cefrt::x11::testing
