// WindowEventWatcher on a connection the test drives by hand, so that event order is exact.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include "cef/x11/window_event_watcher.h"
#include "tests/x11/xcb_window_maker.h"

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 8181;

using WindowEventWatcherTest = XServerTest<WithoutWindowManager>;

// Hands every queued event to the watcher, as the X thread would.
void Dispatch(TestClient& connection, WindowEventWatcher& watcher) {
  connection.Sync();
  while (XPending(connection.display()) > 0) {
    XEvent event;
    XNextEvent(connection.display(), &event);
    watcher.OnEvent(event);
  }
}

// The old window's DestroyNotify is already in the queue when the caller watches the new
// window that got the same id: it must not end the new watch.
TEST_F(WindowEventWatcherTest, StaleDestroyOfAReusedIdLeavesTheNewWatchAlone) {
  XcbWindowMaker maker(outcome_.server->display_name());
  ASSERT_TRUE(maker.ok());
  TestClient connection(outcome_.server->display_name());
  WindowEventWatcher watcher(connection.display());
  const uint32_t id = maker.NewId();
  maker.Create(id, kPid);
  CallCounter old_destroyed, new_destroyed;
  watcher.Watch(id, {old_destroyed.Callback(), nullptr});
  connection.Sync();

  maker.Destroy(id);
  maker.Create(id, kPid);
  connection.Sync();  // the DestroyNotify of the old window is now queued, not yet handled
  watcher.Watch(id, {new_destroyed.Callback(), nullptr});
  Dispatch(connection, watcher);
  EXPECT_EQ(new_destroyed.count(), 0u);
  EXPECT_EQ(old_destroyed.count(), 0u) << "its watch was replaced";

  maker.Destroy(id);
  Dispatch(connection, watcher);
  EXPECT_EQ(new_destroyed.count(), 1u);
}

}  // namespace
}  // namespace cefrt::x11::testing
