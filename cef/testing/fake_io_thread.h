#ifndef CEF_TESTING_FAKE_IO_THREAD_H_
#define CEF_TESTING_FAKE_IO_THREAD_H_

#include <deque>
#include <functional>
#include <thread>

#include "cef/common/cond_var.h"

namespace cef_testing {

// A real thread that stands for the runtime's IO thread, so that CefCurrentlyOn(TID_IO) is
// true there and nowhere else. Started on first use and kept for the life of the process.
class FakeIoThread {
 public:
  static FakeIoThread& Get();

  // Runs |work| on the IO thread and returns once it has finished. The caller waits the
  // whole time, so what |work| touches needs no lock. Called on the IO thread, runs at once.
  void Run(const std::function<void()>& work);

  // True on the IO thread itself.
  bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  FakeIoThread();
  ~FakeIoThread() = delete;  // never destroyed: the thread waits for work until the process ends
  struct Job {
    const std::function<void()>* work;
    bool done = false;  // guarded by mutex_
  };

  void Loop();

  cefrt::Mutex mutex_;
  cefrt::CondVar changed_;
  std::deque<Job*> queue_ GUARDED_BY(mutex_);
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace cef_testing

#endif  // CEF_TESTING_FAKE_IO_THREAD_H_
