// The threading contract: callers never wait for the X thread, work runs on it in order.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include <future>
#include <thread>

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 7171;

using XThread = XServerTest<WithoutWindowManager>;

TEST_F(XThread, PublicCallsDoNotWaitForABusyXThread) {
  const Window window = CreateManagedWindow(kPid);
  // Hold the X thread until the test has made all its calls. If a call waited for the X
  // thread the test would stall here until the safety timeout lets go.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<bool> held_until_released;
  services().Post([released, &held_until_released](Display*) {
    held_until_released.set_value(released.wait_for(std::chrono::seconds(30)) ==
                                  std::future_status::ready);
  });

  for (int i = 0; i < 500; ++i) {
    services().WatchClientWindowsOf(kPid, [](WindowId) {});
    services().Watch(window, {});
    services().Unwatch(window);
    services().Resize(window, 200 + i, 150);
    services().Show(window);
    services().Activate(window);
    services().SetTitle(window, "title " + std::to_string(i));
    services().RequestClose(window);
    services().Post([](Display*) {});
  }
  services().AddEventFilter([](XEvent&) { return false; });
  services().SetTitle(window, "last");
  release.set_value();

  EXPECT_TRUE(held_until_released.get_future().get());
  EXPECT_TRUE(
      WaitUntil([&] { return client().Bytes(window, client().atom("_NET_WM_NAME")) == "last"; }));
  EXPECT_EQ(client().RootRect(window).width, 200 + 499);
}

TEST_F(XThread, CallbacksAndPostedTasksRunOnTheXThread) {
  EXPECT_FALSE(services().InXThread());
  Recorder<bool> in_x_thread;
  X11Services* services = services_.get();
  auto add = in_x_thread.Callback();
  services->Post([=](Display* display) { add(display != nullptr && services->InXThread()); });
  const Window window = CreateManagedWindow(kPid);
  services->WatchClientWindowsOf(kPid, [=](WindowId) { add(services->InXThread()); });
  services->Watch(window, {[=] { add(services->InXThread()); }, nullptr});
  ASSERT_TRUE(in_x_thread.WaitForCount(2));
  client().Destroy(window);
  ASSERT_TRUE(in_x_thread.WaitForCount(3));
  EXPECT_EQ(in_x_thread.values(), (std::vector<bool>{true, true, true}));
}

TEST_F(XThread, EventFilterSeesEventsFirstAndCanConsumeThem) {
  const Window window = CreateManagedWindow(kPid);
  CallCounter consumed;
  const int filter =
      services().AddEventFilter([window, consume = consumed.Callback()](XEvent& event) {
        // Both copies: the one on the window and, without a manager, the one on the root.
        const bool destroy = event.type == DestroyNotify && event.xdestroywindow.window == window;
        if (destroy) consume();
        return destroy;  // the layer must not see it
      });
  CallCounter destroyed;
  services().Watch(window, {destroyed.Callback(), nullptr});
  ASSERT_TRUE(Fence(services()));
  client().Destroy(window);
  ASSERT_TRUE(consumed.WaitForCount(1));
  ASSERT_TRUE(Fence(services()));
  EXPECT_EQ(destroyed.count(), 0u);

  services().RemoveEventFilter(filter);
  const Window second = CreateManagedWindow(kPid);
  services().Watch(second, {destroyed.Callback(), nullptr});
  ASSERT_TRUE(Fence(services()));
  client().Destroy(second);
  EXPECT_TRUE(destroyed.WaitForCount(1));
}

// The X server dies under a running layer: no exit(), the handler hears of it, and the
// layer can still be called and destroyed.
TEST(XConnectionLost, ProcessSurvivesAndHandlerFires) {
  XServer::Outcome outcome = XServer::Start(false);
  if (!outcome.skip_reason.empty()) GTEST_SKIP() << outcome.skip_reason;
  ASSERT_TRUE(outcome.server) << outcome.failure;
  setenv("DISPLAY", outcome.server->display_name().c_str(), 1);
  std::string error;
  std::unique_ptr<X11Services> services = X11Services::Open(&error);
  ASSERT_TRUE(services) << error;
  CallCounter lost;
  services->SetConnectionLostHandler(lost.Callback());
  ASSERT_TRUE(Fence(*services));

  outcome.server->KillServer();
  ASSERT_TRUE(lost.WaitForCount(1));
  services->SetTitle(1, "nobody listens");
  services->Post([](Display*) { ADD_FAILURE() << "ran after the connection was lost"; });
  services.reset();
  EXPECT_EQ(lost.count(), 1u);
}

}  // namespace
}  // namespace cefrt::x11::testing
