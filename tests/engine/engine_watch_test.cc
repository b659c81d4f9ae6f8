/*
 * Checks what EngineWatch reports, and how often, when a scripted engine exits, is killed, closes
 * its pipe or shows no window in time, and that it stays silent when the window came or the shell
 * is shutting down. The watch posts its tasks to a ManualLoop, which the test thread drives with
 * RunUntil, so delayed tasks run while the test is waiting. Each case tells the watch its state
 * first, then starts the connection, then runs the loop and inspects the collected reports.
 */
#include "cef/engine/engine_watch.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.h"

namespace cefrt {
namespace {

using std::chrono::milliseconds;
using testing::FakeEngine;
using testing::ScopedTmpdir;

// The watch's thread: tasks posted from any thread run here, in RunUntil, when due.
class ManualLoop {
 public:
  void Post(EngineWatch::Task task, int64_t delay_ms) {
    std::lock_guard<std::mutex> lock(mu_);
    tasks_.push_back({Clock::now() + milliseconds(delay_ms), std::move(task)});
    cv_.notify_one();
  }

  // Runs due tasks until |done| holds or |timeout| passes.
  void RunUntil(const std::function<bool()>& done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done() && Clock::now() < deadline) {
      EngineWatch::Task task;
      {
        std::unique_lock<std::mutex> lock(mu_);
        // The short wait also serves tasks whose delay runs out, since nothing notifies at that
        // moment, and lets done and the deadline be checked again about every 5 ms.
        cv_.wait_for(lock, milliseconds(5));
        // Takes the first due task in posting order, which need not be the one with the earliest
        // due time.
        auto due = std::find_if(tasks_.begin(), tasks_.end(),
                                [](const Pending& p) { return p.due <= Clock::now(); });
        if (due == tasks_.end()) continue;
        task = std::move(due->task);
        tasks_.erase(due);
      }
      // Runs with mu_ released, because a task may post another one and Post takes the same lock.
      task();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Clock::time_point due;
    EngineWatch::Task task;
  };
  // Guards tasks_, which Post may change from another thread while RunUntil searches it.
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Pending> tasks_;
};

TEST(EngineWatchTest, ReportsOnceWhenTheEngineEndsOnItsOwn) {
  const struct {
    const char* what;
    const char* ending;
    milliseconds startup_timeout;
    bool window_shown;
    bool shutting_down;
    const char* reason;  // null: nothing is reported
  } cases[] = {
      {"it exits", "exit 7", milliseconds(10000), true, false, "ended unexpectedly: exit code 7"},
      {"it is killed", "kill -9 $$", milliseconds(10000), true, false,
       "ended unexpectedly: killed by signal 9 (Killed)"},
      {"it closes its pipe but runs on", "exec sleep 600 3<&- 4>&-", milliseconds(10000), true,
       false, "the engine closed its control pipe unexpectedly"},
      {"it shows no window in time", "exec sleep 600", milliseconds(1000), false, false,
       "the engine showed no window within 1 s"},
      {"its window came in time", "exec sleep 600", milliseconds(300), true, false, nullptr},
      {"the shell is shutting down", "exit 0", milliseconds(10000), true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTmpdir tmpdir;
    FakeEngine fake(c.ending, /*with_helper=*/false);
    ManualLoop loop;  // outlives the engine's connection, which posts to it when it closes
    EngineConfig config;
    config.app_url = "about:blank";
    std::string error;
    std::unique_ptr<Engine> engine = Engine::Spawn(fake.binary(), config, {}, &error);
    ASSERT_TRUE(engine) << error;
    std::vector<std::string> reports;
    // Declared after engine, loop and reports, so it is destroyed before the objects it refers to.
    EngineWatch watch(
        *engine, [&loop](EngineWatch::Task task, int64_t delay) { loop.Post(task, delay); },
        [&reports](const std::string& reason) { reports.push_back(reason); }, c.startup_timeout);
    // Both calls come before Start, so an engine that ends at once cannot have its closing handled
    // before the watch knows the case's state.
    if (c.window_shown) watch.FirstWindowShown();
    if (c.shutting_down) watch.ShuttingDown();
    engine->connection().Start();

    // A silent case has no report to wait for, so it runs the full 600 ms, twice the 300 ms
    // startup timeout of the case whose window came in time: a timer that still counted would fire
    // within it.
    loop.RunUntil([&] { return !reports.empty(); },
                  c.reason ? milliseconds(5000) : milliseconds(600));
    loop.RunUntil([] { return false; }, milliseconds(100));  // nothing more comes
    if (!c.reason) {
      EXPECT_TRUE(reports.empty()) << reports.front();
      continue;
    }
    // The extra 100 ms above gives a second report the chance to arrive and fail this count.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(c.reason), std::string::npos) << reports[0];
    EXPECT_TRUE(engine->HasExited()) << "the engine still runs after the report";
  }
}

}  // namespace
}  // namespace cefrt
