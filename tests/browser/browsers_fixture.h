// The browsers of one engine over a real pipe to a scripted engine, with no display and no
// Chromium: the set-up the browser-layer tests share, and their ways to wait.
#ifndef TESTS_BROWSER_BROWSERS_FIXTURE_H_
#define TESTS_BROWSER_BROWSERS_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cef/browser/engine_browsers.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/wait_until.h"

namespace cefrt {

// Keeps the callbacks of the last window watched, and what it was asked to close.
class FakeWindows : public WindowSystem {
 public:
  void Watch(x11::WindowId, x11::WindowCallbacks callbacks) override {
    callbacks_ = std::move(callbacks);
  }
  void Unwatch(x11::WindowId) override {}
  void Maximize(x11::WindowId) override {}
  void Minimize(x11::WindowId) override {}
  void Show(x11::WindowId) override {}
  void Hide(x11::WindowId) override {}
  void Resize(x11::WindowId, int, int) override {}
  void Activate(x11::WindowId) override {}
  void SetTitle(x11::WindowId, const std::string&) override {}
  void RequestClose(x11::WindowId window) override { closed_.push_back(window); }

  x11::WindowCallbacks callbacks_;
  std::vector<x11::WindowId> closed_;
};

// The test's thread is the UI thread: it runs the UI loop while it waits.
class BrowsersFixture : public ::testing::Test {
 protected:
  explicit BrowsersFixture(const std::string& placeholder_url)
      : ends_(devtools::testing::MakePipeEnds(devtools::testing::PipeKind::kPipes)),
        connection_(ends_.ours_read, ends_.ours_write),
        engine_(ends_),
        browsers_(ui_, io_.loop(), windows_, connection_, UserAgent{}, placeholder_url) {
    // Reader thread, behind every event the engine sent before the barrier.
    connection_.On(kBarrier,
                   [this](const devtools::Event&) { ui_.Post([this] { ++barriers_seen_; }); });
    connection_.Start();
    browsers_.Start();
  }
  ~BrowsersFixture() override {
    connection_.Close();
    ui_.Stop();
    io_.Stop();
    browsers_.Clear();
  }

  // Runs the UI loop until |done| holds; false if it still does not at the deadline.
  template <typename Pred>
  bool PumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + testing::kEventTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ui_.RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Runs the UI loop until every event the engine sent before this call, and every task
  // posted before it, has been handled: events leave the reader thread in the order they were
  // sent, and the UI loop takes their tasks in that order. What has not happened by then does
  // not come from those events.
  void Barrier() {
    const int sent = ++barriers_sent_;
    engine_.Event(kBarrier, nlohmann::json::object());
    ASSERT_TRUE(PumpUntil([&] { return barriers_seen_ >= sent; }));
  }
  // Waits until the IO thread has run every task posted to it before this call.
  void IoBarrier() {
    std::atomic<bool> ran{false};
    io_.loop().Post([&] { ran = true; });
    ASSERT_TRUE(testing::WaitUntil([&] { return ran.load(); }));
  }
  // Waits until every command sent before this call has reached the engine: the pipe keeps
  // their order, and a mark sent last arrives last.
  void EngineHasAllSent() {
    const size_t marks = engine_.Commands(kMark).size();
    connection_.Send(kMark);
    ASSERT_TRUE(engine_.WaitFor(kMark, "*", marks + 1));
  }
  // Pumps until |count| commands of |method| reached the engine.
  bool Sent(const std::string& method, const std::string& session = "*", size_t count = 1) {
    return PumpUntil([&] { return engine_.Commands(method, session).size() >= count; });
  }
  // The engine attaches a target of |type| from |parent| (the browser target when empty) and
  // the browsers let it run.
  void AttachUntilStarted(const std::string& session, const std::string& target,
                          const std::string& type, const std::string& parent = std::string()) {
    engine_.Event("Target.attachedToTarget",
                  {{"sessionId", session},
                   {"targetInfo", {{"targetId", target}, {"type", type}, {"url", ""}}},
                   {"waitingForDebugger", true}},
                  parent);
    ASSERT_TRUE(PumpUntil(
        [&] { return !engine_.Commands("Runtime.runIfWaitingForDebugger", session).empty(); }));
  }

  TaskLoop ui_;
  TaskThread io_;
  FakeWindows windows_;
  devtools::testing::PipeEnds ends_;
  devtools::Connection connection_;
  testing::ScriptedEngine engine_;
  EngineBrowsers browsers_;

 private:
  static constexpr char kBarrier[] = "Test.barrier";
  static constexpr char kMark[] = "Test.mark";
  int barriers_sent_ = 0;
  int barriers_seen_ = 0;  // UI thread
};

}  // namespace cefrt

#endif  // TESTS_BROWSER_BROWSERS_FIXTURE_H_
