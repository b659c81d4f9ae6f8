#include "cef/common/complain.h"

#include <errno.h>
#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#include <string.h>
#else
#include <unistd.h>
#endif

#include <string>

namespace cefrt {

const char* ProgramName() {
#if defined(_WIN32)
  // The executable's file name without its folder and ".exe", as glibc's short name.
  static const std::string name = [] {
    std::string path = _pgmptr ? _pgmptr : "quintar";
    path = path.substr(path.find_last_of("\\/") + 1);
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
  }();
  return name.c_str();
#else
  return program_invocation_short_name;
#endif
}

void Complain(std::string_view message) {
  std::string line = ProgramName();
  line += ": ";
  line += message;
  line += '\n';
  WriteToStderr(line);
}

bool ComplainOnce::Say(std::string_view kind, std::string_view message) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (said_.find(kind) != said_.end()) return false;
    said_.emplace(kind);
  }
  Complain(message);
  return true;
}

void WriteToStderr(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
#if defined(_WIN32)
    const int n = _write(2, p, static_cast<unsigned>(left));
#else
    const ssize_t n = write(STDERR_FILENO, p, left);
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace cefrt
