/*
 * Walks the process tree down from one pid through /proc, picks out page renderers by their
 * arguments and can kill them; every call reads afresh, so the result is only a snapshot.
 */
#include "cef/engine/renderer_processes.h"

#include <dirent.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace cefrt {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The children of every thread of |pid|: the engine forks from more than its main thread.
std::set<pid_t> ChildrenOf(pid_t pid) {
  std::set<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  // A process that has already ended has no task directory and simply counts as childless.
  if (!dir) return children;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::istringstream list(ReadFile(tasks + "/" + entry->d_name + "/children"));
    pid_t child = 0;
    while (list >> child) children.insert(child);
  }
  closedir(dir);
  return children;
}

bool IsPageRenderer(pid_t pid) {
  // Arguments are NUL-separated, or one string where a zygote's child rewrote its title.
  const std::string line = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  // A substring search works for both forms of the line; an unreadable or empty one matches
  // nothing.
  return line.find("--type=renderer") != std::string::npos &&
         line.find("--extension-process") == std::string::npos;
}

}  // namespace

std::vector<pid_t> RendererProcesses(pid_t engine) {
  std::vector<pid_t> renderers;
  std::set<pid_t> seen;
  std::vector<pid_t> todo = {engine};
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    for (const pid_t child : ChildrenOf(pid)) {
      // A pid can turn up twice if the tree changes during the walk; it is followed and listed
      // once.
      if (!seen.insert(child).second) continue;
      // Followed whether or not it is a renderer, since renderers may sit below a helper such as a
      // zygote.
      todo.push_back(child);
      if (IsPageRenderer(child)) renderers.push_back(child);
    }
  }
  return renderers;
}

int KillRenderers(pid_t engine) {
  int sent = 0;
  for (const pid_t pid : RendererProcesses(engine)) {
    if (kill(pid, SIGKILL) == 0) ++sent;
  }
  return sent;
}

}  // namespace cefrt
