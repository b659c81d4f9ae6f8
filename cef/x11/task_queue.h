// A closure queue with an eventfd that becomes readable while tasks wait.
#ifndef CEF_X11_TASK_QUEUE_H_
#define CEF_X11_TASK_QUEUE_H_

#include <deque>
#include <functional>

#include "cef/common/thread_annotations.h"

namespace cefrt::x11 {

class TaskQueue {
 public:
  using Task = std::function<void()>;

  TaskQueue();  // wake_fd() is -1 when the eventfd could not be made
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Any thread; never waits for the consumer.
  void Post(Task task);
  // Consumer thread: takes every waiting task and clears the wake-up.
  std::deque<Task> TakeAll();
  int wake_fd() const { return wake_fd_; }

 private:
  void Wake();
  void ClearWake();

  const int wake_fd_;
  Mutex mutex_;
  std::deque<Task> tasks_ GUARDED_BY(mutex_);
};

}  // namespace cefrt::x11

#endif  // CEF_X11_TASK_QUEUE_H_
