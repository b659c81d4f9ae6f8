#ifndef QUINTAR_HANDLER_BACKOFF_H_
#define QUINTAR_HANDLER_BACKOFF_H_

#include <cstdint>

// Waits between tries of something that keeps failing: |first_ms| before the first try, then
// |second_ms|, each later one twice the one before, never more than |most_ms|.
class Backoff {
 public:
  Backoff(int64_t first_ms, int64_t second_ms, int64_t most_ms)
      : first_ms_(first_ms), second_ms_(second_ms), most_ms_(most_ms) {}

  // The wait before the next try; the one after it grows.
  int64_t Next();
  // The next wait is the first again.
  void Reset() { tries_ = 0; }
  int tries() const { return tries_; }

 private:
  const int64_t first_ms_;
  const int64_t second_ms_;
  const int64_t most_ms_;
  int tries_ = 0;
};

#endif  // QUINTAR_HANDLER_BACKOFF_H_
