// A condition variable that waits on a Mutex, stated to the thread-safety analysis: the caller
// holds the mutex before and after each wait.
#ifndef CEF_COMMON_COND_VAR_H_
#define CEF_COMMON_COND_VAR_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cef/common/thread_annotations.h"

namespace cefrt {

class CondVar {
 public:
  void Wait(Mutex& mu) REQUIRES(mu) {
    std::unique_lock<std::mutex> lock(mu.native(), std::adopt_lock);
    cv_.wait(lock);
    lock.release();  // the caller's MutexLock still owns it
  }

  // False once |deadline| has passed.
  template <class Clock, class Duration>
  bool WaitUntil(Mutex& mu, const std::chrono::time_point<Clock, Duration>& deadline) REQUIRES(mu) {
    std::unique_lock<std::mutex> lock(mu.native(), std::adopt_lock);
    const std::cv_status status = cv_.wait_until(lock, deadline);
    lock.release();
    return status == std::cv_status::no_timeout;
  }

  void NotifyOne() { cv_.notify_one(); }
  void NotifyAll() { cv_.notify_all(); }

 private:
  std::condition_variable cv_;
};

}  // namespace cefrt

#endif  // CEF_COMMON_COND_VAR_H_
