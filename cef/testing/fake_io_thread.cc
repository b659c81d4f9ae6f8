/*
 * Passes work from a calling thread to one lasting thread. Each job lives on its caller's stack
 * and the queue holds only its address, so Run must not return before the job is done.
 */
#include "cef/testing/fake_io_thread.h"

namespace cef_testing {

FakeIoThread& FakeIoThread::Get() {
  static FakeIoThread* thread = new FakeIoThread();
  return *thread;
}

FakeIoThread::FakeIoThread() : thread_([this] { Loop(); }) {}

void FakeIoThread::Run(const std::function<void()>& work) {
  if (IsCurrent()) {
    work();
    return;
  }
  Job job{&work};
  cefrt::MutexLock lock(mutex_);
  queue_.push_back(&job);
  changed_.NotifyAll();
  while (!job.done) changed_.Wait(mutex_);
}

void FakeIoThread::Loop() {
  cefrt::MutexLock lock(mutex_);
  for (;;) {
    while (queue_.empty()) changed_.Wait(mutex_);
    Job* job = queue_.front();
    queue_.pop_front();
    // Unlocked while the work runs, so other callers can queue jobs meanwhile.
    lock.Unlock();
    (*job->work)();
    lock.Lock();
    job->done = true;
    changed_.NotifyAll();
  }
}

}  // namespace cef_testing
