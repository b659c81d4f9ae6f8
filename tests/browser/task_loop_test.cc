/*
 * Checks the loop that runs posted tasks on one thread, and the thread wrapper that owns such a
 * loop. Tasks may be posted before Run or from other threads. Run blocks until a task calls Quit,
 * so each test that runs a live loop posts its own Quit. Quit leaves later tasks queued, whereas
 * Stop discards them and refuses new ones.
 */
#include "cef/browser/threads/task_loop.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace cefrt {
namespace {

TEST(TaskLoopTest, RunsTasksInPostingOrderUntilQuit) {
  TaskLoop loop;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) loop.Post([&order, i] { order.push_back(i); });
  loop.Post([&loop] { loop.Quit(); });
  loop.Post([&order] { order.push_back(99); });  // after the quit: waits for the next Run
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  loop.Post([&loop] { loop.Quit(); });
  loop.Run();
  EXPECT_EQ(order.back(), 99);
}

TEST(TaskLoopTest, DelayedTasksRunWhenDueAndInOrderAmongEquals) {
  TaskLoop loop;
  std::vector<int> order;
  // Posted in the reverse of the due order: the 10 ms task must overtake this one, and the
  // undelayed task both. Quit is due at 50 ms, after all of them.
  loop.PostDelayed([&order] { order.push_back(2); }, 30);
  loop.PostDelayed([&order] { order.push_back(1); }, 10);
  loop.Post([&order] { order.push_back(0); });
  loop.PostDelayed([&loop] { loop.Quit(); }, 50);
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(TaskLoopTest, PostsFromOtherThreadsWakeTheLoopAndKnowItsThread) {
  TaskLoop loop;
  std::atomic<int> count{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < 100; ++i) loop.Post([&count] { ++count; });
    });
  }
  // Joining first guarantees that the Quit below is queued behind all 4 * 100 tasks, so the count
  // must be exactly 400.
  for (auto& t : posters) t.join();
  bool on_loop_thread = false;
  loop.Post([&] {
    on_loop_thread = loop.RunsOnCurrentThread();
    loop.Quit();
  });
  loop.Run();
  EXPECT_EQ(count, 400);
  EXPECT_TRUE(on_loop_thread);
}

TEST(TaskLoopTest, StoppedLoopRefusesAndDropsTasks) {
  TaskLoop loop;
  bool ran = false;
  loop.Post([&ran] { ran = true; });
  // Stopped before it ever ran, so the task already queued is dropped.
  loop.Stop();
  EXPECT_FALSE(loop.Post([] {}));
  loop.Run();  // returns at once
  EXPECT_FALSE(ran);
}

TEST(TaskThreadTest, RunsTasksOnItsOwnThread) {
  TaskThread thread;
  std::atomic<bool> elsewhere{false};
  std::atomic<bool> done{false};
  thread.loop().Post([&] {
    elsewhere = thread.loop().RunsOnCurrentThread();
    done = true;
  });
  while (!done) std::this_thread::yield();
  EXPECT_TRUE(elsewhere);
  // Asked from the test's thread, which is not the loop's, so the answer must be false.
  EXPECT_FALSE(thread.loop().RunsOnCurrentThread());
}

}  // namespace
}  // namespace cefrt
