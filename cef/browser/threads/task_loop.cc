/*
 * Carries tasks posted from other threads to the one that runs them. Immediate tasks wait in a
 * queue, delayed ones in a heap ordered by due time; Next moves the due ones behind those already
 * queued and hands out the front. A task runs with the mutex released, so it may itself post or
 * quit.
 */
#include "cef/browser/threads/task_loop.h"

#include <utility>

namespace cefrt {

bool TaskLoop::Post(Task task) {
  {
    MutexLock lock(mu_);
    if (stopped_) return false;
    ready_.push_back(std::move(task));
  }
  cv_.NotifyOne();
  return true;
}

bool TaskLoop::PostDelayed(Task task, int64_t delay_ms) {
  if (delay_ms <= 0) return Post(std::move(task));
  {
    MutexLock lock(mu_);
    if (stopped_) return false;
    delayed_.push(
        {Clock::now() + std::chrono::milliseconds(delay_ms), sequence_++, std::move(task)});
  }
  cv_.NotifyOne();
  return true;
}

void TaskLoop::MoveDueTasks(Clock::time_point now) {
  while (!delayed_.empty() && delayed_.top().due <= now) {
    // top() is const, hence the cast; the heap orders by due and sequence alone, which the move
    // leaves intact for pop.
    ready_.push_back(std::move(const_cast<DelayedTask&>(delayed_.top()).task));
    delayed_.pop();
  }
}

bool TaskLoop::Next(Task* task, bool wait) {
  MutexLock lock(mu_);
  for (;;) {
    // Quit ends only the waiting Run; RunUntilIdle still drains what is due after it.
    if (stopped_ || (wait && quit_)) return false;
    MoveDueTasks(Clock::now());
    if (!ready_.empty()) {
      *task = std::move(ready_.front());
      ready_.pop_front();
      return true;
    }
    if (!wait) return false;
    if (delayed_.empty()) {
      cv_.Wait(mu_);
    } else {
      // A post wakes this wait early, and the loop then looks again for the earliest task.
      cv_.WaitUntil(mu_, delayed_.top().due);
    }
  }
}

void TaskLoop::Run() {
  {
    MutexLock lock(mu_);
    runner_ = std::this_thread::get_id();
    // A Quit made before Run starts is forgotten here.
    quit_ = false;
  }
  Task task;
  while (Next(&task, true)) {
    task();
    task = nullptr;  // drop what the task held before waiting again
  }
}

void TaskLoop::RunUntilIdle() {
  {
    MutexLock lock(mu_);
    runner_ = std::this_thread::get_id();
  }
  Task task;
  while (Next(&task, false)) {
    task();
    task = nullptr;
  }
}

void TaskLoop::Quit() {
  {
    MutexLock lock(mu_);
    quit_ = true;
  }
  cv_.NotifyAll();
}

void TaskLoop::Stop() {
  std::deque<Task> dropped;
  {
    MutexLock lock(mu_);
    stopped_ = true;
    dropped.swap(ready_);
    while (!delayed_.empty()) delayed_.pop();
  }
  cv_.NotifyAll();
}

bool TaskLoop::RunsOnCurrentThread() const {
  MutexLock lock(mu_);
  return runner_ == std::this_thread::get_id();
}

void TaskLoop::BindTo(std::thread::id thread) {
  MutexLock lock(mu_);
  runner_ = thread;
}

TaskThread::TaskThread() : thread_([this] { loop_.Run(); }) {
  // Names the owner before the constructor returns, even if Run has not started yet.
  loop_.BindTo(thread_.get_id());
}

TaskThread::~TaskThread() {
  Stop();
}

void TaskThread::Stop() {
  loop_.Stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace cefrt
