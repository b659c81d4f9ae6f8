// Per-window callbacks: destruction, windows that are already gone, and focus.
#include "tests/x11/x11_test_support.h"

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 5151;

template <typename Environment>
class WindowWatch : public XServerTest<Environment> {
 protected:
  // Activates through the layer and waits until the server agrees.
  void ActivateAndWait(Window window) {
    this->services().Activate(window);
    // A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    ASSERT_TRUE(WaitUntil([&] { return this->client().FocusWindow() == window; }))
        << "focus is on " << this->client().FocusWindow();
  }
};
TYPED_TEST_SUITE(WindowWatch, BothEnvironments, EnvironmentNames);

TYPED_TEST(WindowWatch, DestroyedWindowReportsOnceAndUnwatchedOneNever) {
  const Window watched = this->CreateManagedWindow(kPid);
  const Window unwatched = this->CreateManagedWindow(kPid);
  CallCounter destroyed, unwatched_destroyed;
  this->services().Watch(watched, {destroyed.Callback(), nullptr});
  this->services().Watch(unwatched, {unwatched_destroyed.Callback(), nullptr});
  this->services().Unwatch(unwatched);
  // The watches and the Unwatch must have taken effect on the X thread before the windows go, or
  // the counts would depend on timing.
  ASSERT_TRUE(Fence(this->services()));

  this->client().Destroy(watched);
  this->client().Destroy(unwatched);
  ASSERT_TRUE(destroyed.WaitForCount(1));
  // The first report may arrive before the unwatched window's destruction has been handled. The
  // fence gives a duplicate or unwanted report its chance before the counts are read.
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_EQ(destroyed.count(), 1u);
  EXPECT_EQ(unwatched_destroyed.count(), 0u);
}

TYPED_TEST(WindowWatch, RequestsOnAVanishedWindowAreHarmless) {
  const Window gone = this->CreateManagedWindow(kPid);
  this->client().Destroy(gone);
  const Window alive = this->CreateManagedWindow(kPid);

  CallCounter destroyed;
  X11Services& services = this->services();
  // The window is gone before the watch begins, yet the caller must still be told: the wait below
  // expects one destroyed report.
  services.Watch(gone, {destroyed.Callback(), nullptr});
  services.Maximize(gone);
  services.Minimize(gone);
  services.Show(gone);
  services.Hide(gone);
  services.Resize(gone, 640, 480);
  services.Activate(gone);
  services.SetTitle(gone, "gone");
  services.RequestClose(gone);
  services.Post([gone](Display* display) {
    XWindowAttributes attributes;
    // Xlib's default error handler ends the process on an error such as this BadWindow, so the
    // posted task also checks that the layer's connection handles it.
    XGetWindowAttributes(display, gone, &attributes);  // a round trip that fails
  });
  ASSERT_TRUE(destroyed.WaitForCount(1));

  // The process is alive and the X thread still serves requests.
  services.SetTitle(alive, "still here");
  ASSERT_TRUE(WaitUntil([&] {
    return this->client().Bytes(alive, this->client().atom("_NET_WM_NAME")) == "still here";
  }));
  // The count must still be 1, however many of the requests above failed on the same window.
  ASSERT_TRUE(Fence(services));
  EXPECT_EQ(destroyed.count(), 1u);
}

TYPED_TEST(WindowWatch, FocusInFiresOnActivationNotOnGrabs) {
  const Window window = this->CreateManagedWindow(kPid);
  const Window other = this->CreateManagedWindow(kPid);
  // Focus starts elsewhere, because watching a window that already has it counts as a gain and
  // would spoil the count.
  ASSERT_NO_FATAL_FAILURE(this->ActivateAndWait(other));
  CallCounter focus_in;
  this->services().Watch(window, {nullptr, focus_in.Callback()});
  ASSERT_TRUE(Fence(this->services()));

  ASSERT_NO_FATAL_FAILURE(this->ActivateAndWait(window));
  ASSERT_TRUE(focus_in.WaitForCount(1));

  // Grab noise, as key grabs and a manager's Alt+Tab make it: on the window and elsewhere.
  Display* display = this->client().display();
  // A grab on the other window sends this one a FocusOut, and the release sends a FocusIn with
  // mode NotifyUngrab, although the focus itself has not moved. Neither may be counted.
  for (Window grab_window : {window, other}) {
    ASSERT_EQ(XGrabKeyboard(display, grab_window, False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    this->client().Sync();
    XUngrabKeyboard(display, CurrentTime);
    this->client().Sync();
  }
  this->services().Activate(window);  // already focused: no gain
  ASSERT_TRUE(Fence(this->services()));
  ASSERT_TRUE(Fence(this->services()));  // the activation waits for a server timestamp first
  EXPECT_EQ(focus_in.count(), 1u);

  // A real loss and return must raise the count from 1 to 2, which shows that the grabs did not
  // leave the watch deaf.
  ASSERT_NO_FATAL_FAILURE(this->ActivateAndWait(other));
  ASSERT_NO_FATAL_FAILURE(this->ActivateAndWait(window));
  ASSERT_TRUE(focus_in.WaitForCount(2));
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_EQ(focus_in.count(), 2u);
}

TYPED_TEST(WindowWatch, AWindowFocusedBeforeItIsWatchedCountsAsAGainAndItsLossIsTold) {
  const Window window = this->CreateManagedWindow(kPid);
  const Window other = this->CreateManagedWindow(kPid);
  ASSERT_NO_FATAL_FAILURE(this->ActivateAndWait(window));
  CallCounter focus_in, focus_out;
  this->services().Watch(window, {nullptr, focus_in.Callback(), focus_out.Callback()});
  // The focus arrived before the watch, so no later activation prompts this report; starting the
  // watch has to bring it.
  ASSERT_TRUE(focus_in.WaitForCount(1));

  ASSERT_NO_FATAL_FAILURE(this->ActivateAndWait(other));
  ASSERT_TRUE(focus_out.WaitForCount(1));
  ASSERT_TRUE(Fence(this->services()));
  // Moving the focus away adds one loss and no second gain, so both counts end at 1.
  EXPECT_EQ(focus_in.count(), 1u);
  EXPECT_EQ(focus_out.count(), 1u);
}

}  // namespace
}  // namespace cefrt::x11::testing
