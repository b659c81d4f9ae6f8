/*
 * Polls a condition on the caller's thread, sleeping 2 ms between tries; it is tested before the
 * clock, so even a zero timeout checks once.
 */
#include "tests/support/wait_until.h"

#include <thread>

namespace cefrt::testing {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace cefrt::testing
