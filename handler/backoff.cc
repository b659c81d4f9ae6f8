#include "handler/backoff.h"

#include <algorithm>

int64_t Backoff::Next() {
  const int tries = tries_++;
  if (tries == 0) return first_ms_;
  int64_t wait = second_ms_;
  for (int i = 1; i < tries && wait < most_ms_; ++i) wait *= 2;
  return std::min(wait, most_ms_);
}
