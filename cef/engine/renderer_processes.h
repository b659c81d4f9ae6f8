// The engine's renderer processes, found in its process tree by their command line.
#ifndef CEF_ENGINE_RENDERER_PROCESSES_H_
#define CEF_ENGINE_RENDERER_PROCESSES_H_

#include <sys/types.h>

#include <vector>

namespace cefrt {

// The page renderers among the descendants of |engine| (not extension renderers), read from
// /proc. Any thread.
std::vector<pid_t> RendererProcesses(pid_t engine);

// SIGKILL to each of RendererProcesses(|engine|); returns how many were sent. Any thread.
int KillRenderers(pid_t engine);

}  // namespace cefrt

#endif  // CEF_ENGINE_RENDERER_PROCESSES_H_
