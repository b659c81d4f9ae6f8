/*
 * Turns the command line into option values and stops at the first wrong argument with a line that
 * says so. Each argument is split at its first equals sign, and its value is checked before it is
 * stored. The rule that ties two options together is tested after the loop, so their order does
 * not matter.
 */
#include "session/screen/status_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quintar_screen {
namespace {

// A count of seconds: digits with an optional fraction, at most a day.
bool ParseSeconds(const char* text, double* seconds) {
  // strtod alone would also take leading blanks, a sign, "inf" or "nan". strchr finds the
  // terminating zero too, hence the separate test for empty text.
  if (!*text || !std::strchr("0123456789", *text)) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno || *end || !std::isfinite(value) || value > 86400) return false;
  *seconds = value;
  return true;
}

std::chrono::milliseconds Milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

}  // namespace

std::string StatusOptions::Parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const char* value = equals == std::string::npos ? "" : argv[i] + equals + 1;
    double seconds = 0;
    if (name == "--session") {
      char* end = nullptr;
      const long pid = std::strtol(value, &end, 10);
      if (!*value || *end || pid <= 1) return "--session needs a process id";
      session = static_cast<pid_t>(pid);
    } else if (name != "--hide-pointer-after" && name != "--reset-after-idle" &&
               name != "--blank-after") {
      return "unknown option " + arg;
    } else if (!ParseSeconds(value, &seconds)) {
      return name + " needs a number of seconds (0 to 86400), not \"" + value + "\"";
    } else if (name == "--hide-pointer-after") {
      hide_pointer_after = Milliseconds(seconds);
    } else if (name == "--reset-after-idle") {
      reset_after_idle = Milliseconds(seconds);
    } else {
      // Rounded up, so that a fraction does not turn into 0, which is off: 0.2 gives 1.
      blank_after_seconds = static_cast<int>(std::ceil(seconds));
    }
  }
  if (reset_after_idle.count() > 0 && session == 0) return "--reset-after-idle needs --session";
  return "";
}

}  // namespace quintar_screen
