/*
 * Queues a pointer to a job on the caller's stack, runs it on the one IO thread, and wakes the
 * caller when it is done.
 */
#include "cef/testing/fake_io_thread.h"

namespace cef_testing {

FakeIoThread& FakeIoThread::Get() {
  static FakeIoThread* thread = new FakeIoThread();
  return *thread;
}

FakeIoThread::FakeIoThread() : thread_([this] { Loop(); }) {}

void FakeIoThread::Run(const std::function<void()>& work) {
  // Queuing from the IO thread would wait forever, as only Loop sets |done|.
  if (IsCurrent()) {
    work();
    return;
  }
  Job job{&work};
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.push_back(&job);
  changed_.notify_all();
  changed_.wait(lock, [&job] { return job.done; });
}

void FakeIoThread::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty(); });
    Job* job = queue_.front();
    queue_.pop_front();
    lock.unlock();
    (*job->work)();
    lock.lock();
    job->done = true;
    // Callers and Loop share this condition variable, so waking just one could miss the right
    // waiter.
    changed_.notify_all();
  }
}

}  // namespace cef_testing
