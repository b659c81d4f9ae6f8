#include "cef/x11/client_process.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace cefrt::x11 {

namespace {

// The parent of |pid| from /proc/<pid>/stat, or 0. The command name (field 2) may hold
// spaces and parentheses: the fields after it start after its last ')'.
pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  const size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 4 >= stat.size()) return 0;
  // ") S 1234 ...": state, then the parent's PID.
  return static_cast<pid_t>(std::strtol(stat.c_str() + end + 4, nullptr, 10));
}

}  // namespace

pid_t ClientPidOf(Display* display, WindowId window) {
  int event_base = 0, error_base = 0;
  if (!XResQueryExtension(display, &event_base, &error_base)) return 0;
  XResClientIdSpec query;
  query.client = window;
  query.mask = XRES_CLIENT_ID_PID_MASK;
  long count = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(display, 1, &query, &count, &values) != Success) return 0;
  pid_t pid = 0;
  for (long i = 0; i < count && pid == 0; ++i) {
    if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID) {
      pid = static_cast<pid_t>(XResGetClientPid(&values[i]));
    }
  }
  XResClientIdsDestroy(count, values);
  return pid > 0 ? pid : 0;
}

bool IsInProcessTree(pid_t pid, pid_t ancestor) {
  if (pid <= 0 || ancestor <= 0) return false;
  // Bounded: a chain is short, and a loop cannot happen, but a read racing with exits could
  // in principle see odd values.
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    if (pid == ancestor) return true;
    pid = ParentOf(pid);
  }
  return pid == ancestor;
}

}  // namespace cefrt::x11
