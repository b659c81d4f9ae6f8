// Waiting in a test for what another thread or process does, when it gives no signal of its
// own to wait on: the condition is polled until it holds or the deadline passes. Deadlines are
// for a loaded machine; a test that passes never waits them out.
#ifndef TESTS_SUPPORT_WAIT_UNTIL_H_
#define TESTS_SUPPORT_WAIT_UNTIL_H_

#include <chrono>
#include <functional>

namespace cefrt::testing {

constexpr std::chrono::milliseconds kEventTimeout = std::chrono::seconds(10);

// True once |condition| holds; false if it still did not at |timeout|.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kEventTimeout);

}  // namespace cefrt::testing

#endif  // TESTS_SUPPORT_WAIT_UNTIL_H_
