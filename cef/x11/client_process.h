// Which process an X client is: the server knows the PID of each local connection (the
// X-Resource extension), whatever resource base the connection's windows have.
#ifndef CEF_X11_CLIENT_PROCESS_H_
#define CEF_X11_CLIENT_PROCESS_H_

#include <sys/types.h>

#include "cef/x11/x11_types.h"

typedef struct _XDisplay Display;

namespace cefrt::x11 {

// The PID of the process whose connection made |window|, or 0 when the server cannot tell
// (no X-Resource extension, a remote connection, a window gone). X thread; one round trip.
pid_t ClientPidOf(Display* display, WindowId window);

// Whether |pid| is |ancestor| or one of its descendants, by the parent chain in /proc.
bool IsInProcessTree(pid_t pid, pid_t ancestor);

// Whether |pid| belongs to the engine whose browser process is |engine|: a descendant of it,
// or a process in its process group and session. The engine runs in a group of its own, and a
// helper it starts that is reparented to PID 1 (GTK's uim-helper-server) keeps both.
bool IsOfEngine(pid_t pid, pid_t engine);

}  // namespace cefrt::x11

#endif  // CEF_X11_CLIENT_PROCESS_H_
