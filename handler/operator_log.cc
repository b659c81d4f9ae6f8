#include "handler/operator_log.h"

#include <cstdio>

void TellOperator(const std::string& line) {
  // One write, so that lines of the runtime's threads never cut into it.
  const std::string text = "quintar: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string WhenText(int64_t delay_ms) {
  if (delay_ms <= 0) return "now";
  return "in " + std::to_string((delay_ms + 999) / 1000) + " s";
}
