/*
 * Blocks the watched signals and takes them with sigwait on a dedicated thread, so the callback
 * runs as ordinary code, without a signal handler's limits.
 */
#include "cef/engine/signal_watcher.h"

#include <pthread.h>
#include <signal.h>

namespace cefrt {

namespace {

// SIGUSR2 only wakes the watcher for shutdown.
sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

SignalWatcher::SignalWatcher(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
  sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_mask_);
  thread_ = std::thread([this] { Watch(); });
}

SignalWatcher::~SignalWatcher() {
  // Set before the wake-up signal, so that the thread, once out of sigwait, sees it and returns.
  stopping_ = true;
  pthread_kill(thread_.native_handle(), SIGUSR2);
  thread_.join();
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void SignalWatcher::Watch() {
  const sigset_t set = WatchedSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (stopping_) return;
    // A SIGUSR2 that arrives while not stopping is swallowed.
    if (signal != SIGUSR2) on_signal_(signal);
  }
}

}  // namespace cefrt
