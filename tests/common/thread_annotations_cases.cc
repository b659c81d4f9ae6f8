// Compiled by check_thread_annotations.sh with clang -Wthread-safety -Werror, once per case:
// LOCKED must compile; each other case breaks one lock rule and must not.
#include "cef/common/cond_var.h"
#include "cef/common/thread_annotations.h"

namespace {

class Counter {
 public:
  void Add() {
#if defined(LOCKED)
    cefrt::MutexLock lock(mu_);
    ++count_;
    AddLocked();
    lock.Unlock();
    lock.Lock();
    while (count_ == 0) changed_.Wait(mu_);
#elif defined(UNLOCKED_WRITE)
    ++count_;
#elif defined(UNLOCKED_CALL)
    AddLocked();
#elif defined(WRITE_AFTER_UNLOCK)
    cefrt::MutexLock lock(mu_);
    lock.Unlock();
    ++count_;
#elif defined(WAIT_UNLOCKED)
    changed_.Wait(mu_);
#endif
  }

 private:
  void AddLocked() REQUIRES(mu_) {
    ++count_;
  }

  cefrt::Mutex mu_;
  cefrt::CondVar changed_;
  int count_ GUARDED_BY(mu_) = 0;
};

}  // namespace

int main() {
  Counter counter;
  counter.Add();
}
