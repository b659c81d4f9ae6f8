#include "cef/x11/client_process.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace cefrt::x11 {

namespace {

// From /proc/<pid>/stat: the parent, the process group and the session, 0 when unknown.
struct ProcessIds {
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// The command name (field 2) may hold spaces and parentheses: the fields after it start after
// its last ')'.
ProcessIds IdsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return {};
  const size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 4 >= stat.size()) return {};
  // ") S 1234 1230 1200 ...": state, then the parent, the group and the session.
  std::istringstream fields(stat.substr(end + 4));
  ProcessIds ids;
  if (!(fields >> ids.parent >> ids.group >> ids.session)) return {};
  return ids;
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
    pid = IdsOf(pid).parent;
  }
  return pid == ancestor;
}

bool IsOfEngine(pid_t pid, pid_t engine) {
  if (IsInProcessTree(pid, engine)) return true;
  if (pid <= 0 || engine <= 0) return false;
  const ProcessIds ids = IdsOf(pid);
  const ProcessIds engine_ids = IdsOf(engine);
  return engine_ids.group != 0 && ids.group == engine_ids.group &&
         ids.session == engine_ids.session;
}

}  // namespace cefrt::x11
