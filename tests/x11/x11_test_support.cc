#include "tests/x11/x11_test_support.h"

#include <X11/Xlib.h>

#include <future>
#include <thread>

namespace cefrt::x11::testing {
namespace {

// Runs after the batch of events that the previous task's XSync pulled in; events beyond one
// batch make it wait another round. Handling them may have sent requests (a reparent, a key
// let go): a last XSync has the server take those, and brings in what they caused for
// another round.
void FinishFence(X11Services& services, std::shared_ptr<std::promise<void>> done) {
  services.Post([&services, done](Display* display) {
    if (XEventsQueued(display, QueuedAlready) == 0) XSync(display, False);
    if (XEventsQueued(display, QueuedAlready) > 0) {
      FinishFence(services, done);
      return;
    }
    done->set_value();
  });
}

}  // namespace

bool Fence(X11Services& services) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  services.Post([&services, done](Display* display) {
    XSync(display, False);
    FinishFence(services, done);
  });
  return finished.wait_for(kWaitTimeout) == std::future_status::ready;
}

}  // namespace cefrt::x11::testing
