#ifndef QUINTAR_SESSION_SCREEN_STATUS_OPTIONS_H_
#define QUINTAR_SESSION_SCREEN_STATUS_OPTIONS_H_

#include <sys/types.h>

#include <chrono>
#include <string>

namespace quintar_screen {

// The status program's command line. Times are in seconds, fractions allowed; 0 is off.
struct StatusOptions {
  std::chrono::milliseconds hide_pointer_after{0};
  std::chrono::milliseconds reset_after_idle{0};
  int blank_after_seconds = 0;
  pid_t session = 0;  // told of the idle time with SIGUSR1

  // Empty on success, else the line that says what was wrong.
  std::string Parse(int argc, char** argv);
};

}  // namespace quintar_screen

#endif  // QUINTAR_SESSION_SCREEN_STATUS_OPTIONS_H_
