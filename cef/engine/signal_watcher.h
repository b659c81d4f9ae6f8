// Turns SIGINT, SIGTERM and SIGHUP into a call on a thread of its own.
#ifndef CEF_ENGINE_SIGNAL_WATCHER_H_
#define CEF_ENGINE_SIGNAL_WATCHER_H_

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace cefrt {

class SignalWatcher {
 public:
  // Blocks the signals in the calling thread, so construct it before any other thread starts
  // (they inherit the mask). |on_signal| runs on the watcher's thread. Destroy it on the same
  // thread: the destructor restores that thread's mask.
  explicit SignalWatcher(std::function<void(int)> on_signal);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  void Watch();

  std::function<void(int)> on_signal_;
  sigset_t previous_mask_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_SIGNAL_WATCHER_H_
