#include "cef/x11/task_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace cefrt::x11 {

TaskQueue::TaskQueue() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TaskQueue::~TaskQueue() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void TaskQueue::Post(Task task) {
  {
    MutexLock lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  Wake();
}

std::deque<TaskQueue::Task> TaskQueue::TakeAll() {
  ClearWake();
  MutexLock lock(mutex_);
  return std::exchange(tasks_, {});
}

void TaskQueue::Wake() {
  const uint64_t one = 1;
  // A full counter (EAGAIN) still leaves the fd readable, which is all that matters.
  [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
}

void TaskQueue::ClearWake() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t n = read(wake_fd_, &count, sizeof count);
}

}  // namespace cefrt::x11
