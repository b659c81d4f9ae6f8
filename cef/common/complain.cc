#include "cef/common/complain.h"

#include <errno.h>
#include <unistd.h>

#include <string>

namespace cefrt {

const char* ProgramName() {
  return program_invocation_short_name;
}

void Complain(std::string_view message) {
  std::string line = ProgramName();
  line += ": ";
  line += message;
  line += '\n';
  WriteToStderr(line);
}

void WriteToStderr(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace cefrt
