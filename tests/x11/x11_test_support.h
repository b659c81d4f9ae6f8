// Shared pieces of the X11 tests: a private server per suite, a recorder for callbacks that
// arrive on the X thread, and a fence that waits until the X thread has seen everything.
#ifndef TESTS_X11_X11_TEST_SUPPORT_H_
#define TESTS_X11_X11_TEST_SUPPORT_H_

#include <gtest/gtest.h>  // before Xlib: its None macro breaks gtest's internal::None

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cef/x11/x11_services.h"
#include "tests/support/wait_until.h"
#include "tests/x11/test_client.h"
#include "tests/x11/x_server.h"

namespace cefrt::x11::testing {

constexpr auto kWaitTimeout = cefrt::testing::kEventTimeout;
using cefrt::testing::WaitUntil;

// Returns once the X thread has dispatched every event and routed every error that the server
// had sent it when the fence was posted, and the server has taken every request that handling
// them made, with the events those caused handled in turn. Lets a test assert that something
// did not happen.
bool Fence(X11Services& services);

// Collects values handed over from the X thread. Its callbacks share its state, so one that
// arrives after the test body has ended (a window destroyed at teardown) is harmless.
template <typename T>
class Recorder {
 public:
  void Add(T value) { state_->Add(std::move(value)); }
  std::function<void(T)> Callback() {
    return [state = state_](T value) { state->Add(std::move(value)); };
  }
  bool WaitForCount(size_t count) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, kWaitTimeout,
                                    [&] { return state_->values.size() >= count; });
  }
  std::vector<T> values() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->values;
  }
  size_t Count(const T& value) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return std::count(state_->values.begin(), state_->values.end(), value);
  }

 private:
  struct State {
    void Add(T value) {
      std::lock_guard<std::mutex> lock(mutex);
      values.push_back(std::move(value));
      changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<T> values;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Counts calls of a no-argument callback.
class CallCounter {
 public:
  std::function<void()> Callback() {
    return [add = recorder_.Callback()] { add(1); };
  }
  bool WaitForCount(size_t count) { return recorder_.WaitForCount(count); }
  size_t count() { return recorder_.values().size(); }

 private:
  Recorder<int> recorder_;
};

struct WithoutWindowManager {
  static constexpr bool kWindowManager = false;
};
struct WithOpenbox {
  static constexpr bool kWindowManager = true;
};

// One X server per suite; each test gets its own X11Services and test connection.
template <typename Environment>
class XServerTest : public ::testing::Test {
 protected:
  static constexpr bool kWindowManager = Environment::kWindowManager;

  static void SetUpTestSuite() { outcome_ = XServer::Start(kWindowManager); }
  static void TearDownTestSuite() { outcome_ = {}; }

  void SetUp() override {
    if (!outcome_.skip_reason.empty()) GTEST_SKIP() << outcome_.skip_reason;
    ASSERT_TRUE(outcome_.server) << outcome_.failure;
    setenv("DISPLAY", outcome_.server->display_name().c_str(), 1);
    client_ = std::make_unique<TestClient>(outcome_.server->display_name());
    ASSERT_TRUE(client_->ok());
    std::string error;
    services_ = X11Services::Open(&error);
    ASSERT_TRUE(services_) << error;
  }
  void TearDown() override {
    services_.reset();
    client_.reset();
  }

  // A mapped client window, once the manager (if any) has taken it on.
  Window CreateManagedWindow(unsigned long pid, bool delete_protocol = true) {
    Window window = client_->CreateClientWindow(pid, delete_protocol);
    if (kWindowManager) {
      EXPECT_TRUE(WaitUntil([&] { return client_->InClientList(window); }))
          << "not managed: " << outcome_.server->Describe();
    }
    return window;
  }

  X11Services& services() { return *services_; }
  TestClient& client() { return *client_; }

  static inline XServer::Outcome outcome_;
  std::unique_ptr<TestClient> client_;
  std::unique_ptr<X11Services> services_;
};

using BothEnvironments = ::testing::Types<WithoutWindowManager, WithOpenbox>;

class EnvironmentNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return T::kWindowManager ? "Openbox" : "NoWindowManager";
  }
};

}  // namespace cefrt::x11::testing

#endif  // TESTS_X11_X11_TEST_SUPPORT_H_
