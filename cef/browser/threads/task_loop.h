// A thread's task queue: the UI thread runs one on the main thread, the IO thread on its own.
#ifndef CEF_BROWSER_THREADS_TASK_LOOP_H_
#define CEF_BROWSER_THREADS_TASK_LOOP_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <thread>
#include <vector>

#include "cef/common/cond_var.h"

namespace cefrt {

// Post from any thread; tasks run in posting order (delayed ones when due) on the thread that
// calls Run. A quit ends Run after the task that asked for it. The loop belongs to the thread
// that made it until Run (or BindTo) names another.
class TaskLoop {
 public:
  using Task = std::function<void()>;

  TaskLoop() = default;
  TaskLoop(const TaskLoop&) = delete;
  TaskLoop& operator=(const TaskLoop&) = delete;

  // False once the loop has been stopped for good.
  bool Post(Task task);
  bool PostDelayed(Task task, int64_t delay_ms);

  // Runs tasks on the calling thread until Quit (or Stop). Can be called again after a quit.
  void Run();
  // Runs the tasks that are due now, without waiting; for shutdown.
  void RunUntilIdle();
  // Makes Run return after the current task. Any thread.
  void Quit();
  // Refuses further tasks and drops the queued ones; Run returns.
  void Stop();

  bool RunsOnCurrentThread() const;
  // The thread the loop belongs to from now on.
  void BindTo(std::thread::id thread);

 private:
  using Clock = std::chrono::steady_clock;
  struct DelayedTask {
    Clock::time_point due;
    uint64_t sequence;
    Task task;
    bool operator>(const DelayedTask& o) const {
      return due != o.due ? due > o.due : sequence > o.sequence;
    }
  };

  // Waits for the next task; returns false when the loop should return.
  bool Next(Task* task, bool wait);
  void MoveDueTasks(Clock::time_point now) REQUIRES(mu_);

  mutable Mutex mu_;
  CondVar cv_;
  std::deque<Task> ready_ GUARDED_BY(mu_);
  std::priority_queue<DelayedTask, std::vector<DelayedTask>, std::greater<DelayedTask>> delayed_
      GUARDED_BY(mu_);
  uint64_t sequence_ GUARDED_BY(mu_) = 0;
  bool quit_ GUARDED_BY(mu_) = false;
  bool stopped_ GUARDED_BY(mu_) = false;
  std::thread::id runner_ GUARDED_BY(mu_) = std::this_thread::get_id();
};

// A TaskLoop on a thread of its own, joined on destruction.
class TaskThread {
 public:
  TaskThread();
  ~TaskThread();
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  TaskLoop& loop() { return loop_; }
  // Refuses further tasks and joins the thread; the loop stays, refusing posts, until the
  // TaskThread goes.
  void Stop();

 private:
  TaskLoop loop_;
  std::thread thread_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_THREADS_TASK_LOOP_H_
