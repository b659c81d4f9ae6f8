// Window lookup by _NET_WM_PID, with openbox (_NET_CLIENT_LIST) and without a manager.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include "tests/x11/xcb_window_maker.h"

namespace cefrt::x11::testing {
namespace {

// The watched pid; windows of kOtherPid are there to show that they are not reported.
constexpr unsigned long kPid = 4242;
constexpr unsigned long kOtherPid = 4343;

// Each test below runs once per environment, and kWindowManager tells the two apart. The base
// class depends on the template parameter, so its members need this-> to be found.
template <typename Environment>
class ClientWindowLookup : public XServerTest<Environment> {};
TYPED_TEST_SUITE(ClientWindowLookup, BothEnvironments, EnvironmentNames);

TYPED_TEST(ClientWindowLookup, ReportsEachWindowOfThePidOnce) {
  // Created before the watch starts, so it has to be found among the existing windows; |after|
  // covers the ones that come later.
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
  // Only a window manager keeps a client list, so without one there is nothing to wait for here.
  if (this->kWindowManager) {
    ASSERT_TRUE(WaitUntil([&] { return !this->client().InClientList(before); }));
  }
  XMapWindow(this->client().display(), before);
  // Gives the lookup another occasion to report |before| a second time.
  this->CreateManagedWindow(kOtherPid);  // one more change of the list, after the map
  this->client().Sync();
  if (this->kWindowManager) {
    ASSERT_TRUE(WaitUntil([&] { return this->client().InClientList(before); }));
  }
  // The counts below also rule out extra reports, so a late duplicate must be in before they are
  // read.
  ASSERT_TRUE(Fence(this->services()));

  EXPECT_EQ(reported.Count(before), 1u);
  EXPECT_EQ(reported.Count(after), 1u);
  EXPECT_EQ(reported.Count(foreign), 0u);
  // One report each for |before| and |after|, and none for a further window.
  EXPECT_EQ(reported.values().size(), 2u);
}

TYPED_TEST(ClientWindowLookup, EveryWatcherOfThePidHearsOfItsWindows) {
  const Window window = this->CreateManagedWindow(kPid);
  Recorder<WindowId> first, second;
  this->services().WatchClientWindowsOf(kPid, first.Callback());
  // The window has already been found for the first watcher; the second must still hear of it.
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
  // XCreateSimpleWindow leaves the window unmapped, so it has its pid before it can be seen.
  Window window = XCreateSimpleWindow(display, this->client().root(), 0, 0, 100, 100, 0, 0, 0);
  this->client().SetPid(window, kPid);
  this->client().Sync();
  // An empty list proves something only after the services have had the chance to report.
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_TRUE(reported.values().empty());

  XMapWindow(display, window);
  this->client().Sync();
  ASSERT_TRUE(reported.WaitForCount(1));
  EXPECT_EQ(reported.values()[0], window);
}

TYPED_TEST(ClientWindowLookup, ReusedIdIsReportedAgainAfterDestruction) {
  // The maker takes the id as an argument, which lets the test create a second window under the id
  // of the first.
  XcbWindowMaker maker(this->outcome_.server->display_name());
  ASSERT_TRUE(maker.ok());
  const uint32_t id = maker.NewId();
  Recorder<WindowId> reported;
  CallCounter destroyed;
  X11Services* services = &this->services();
  this->services().WatchClientWindowsOf(kPid,
                                        [services, report = reported.Callback(),
                                         on_destroyed = destroyed.Callback()](WindowId window) {
                                          report(window);
                                          // Each reported window is watched for its destruction,
                                          // so both uses of the id share one counter.
                                          services->Watch(window, {on_destroyed, nullptr});
                                        });

  maker.Create(id, kPid);
  ASSERT_TRUE(reported.WaitForCount(1));
  maker.Destroy(id);
  // The id is reused only once the destruction has been noticed.
  ASSERT_TRUE(destroyed.WaitForCount(1));
  maker.Create(id, kPid);
  ASSERT_TRUE(reported.WaitForCount(2));
  EXPECT_EQ(reported.values(), (std::vector<WindowId>{id, id}));
  ASSERT_TRUE(Fence(this->services()));
  // The second window is still alive, so the watch on the first must not have fired again for it.
  EXPECT_EQ(destroyed.count(), 1u);
}

}  // namespace
}  // namespace cefrt::x11::testing
