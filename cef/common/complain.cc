#include "cef/common/complain.h"

#include <errno.h>
#include <unistd.h>

namespace cefrt {

const char* ProgramName() {
  return program_invocation_short_name;
}

void Complain(const std::string& message) {
  const std::string line = std::string(ProgramName()) + ": " + message + "\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace cefrt
