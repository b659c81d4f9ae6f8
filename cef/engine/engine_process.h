// The engine's browser process: spawned with the DevTools pipe on fds 3 and 4.
#ifndef CEF_ENGINE_ENGINE_PROCESS_H_
#define CEF_ENGINE_ENGINE_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cefrt {

// Finds the engine binary: $CEF_ENGINE_PATH if set, else the Debian path, else `chromium` on
// PATH. Returns an empty string and sets *error when there is none.
std::string FindEngineBinary(std::string* error);

// A running engine. The child dies with us (parent-death signal) and runs in a process group of
// its own, so that Kill takes its helpers down too. Methods may be called from any thread.
class EngineProcess {
 public:
  struct Options {
    std::string binary;
    std::vector<std::string> args;                   // without argv[0]
    std::map<std::string, std::string> environment;  // set on top of ours
    bool keep_output = false;  // else the engine's stdout and stderr go to /dev/null
  };

  // Spawns the engine. On success *read_fd / *write_fd are our ends of the pipe (close-on-exec).
  static std::unique_ptr<EngineProcess> Spawn(const Options& options, int* read_fd, int* write_fd,
                                              std::string* error);
  ~EngineProcess();  // kills and reaps the engine if still running
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits up to |timeout| for the engine to exit. True once it has exited.
  bool WaitForExit(std::chrono::milliseconds timeout);
  // Sends SIGKILL to the engine's process group, reaps the engine and waits (bounded) until no
  // helper of it runs any more.
  void Kill();
  // True once reaped; then |description| says how it ended ("exit code 0", "signal 9").
  bool HasExited(std::string* description = nullptr);
  // Exited with code 0.
  bool ExitedCleanly();

 private:
  explicit EngineProcess(pid_t pid) : pid_(pid) {}
  bool Reap(bool block);  // mu_ held

  const pid_t pid_;
  std::mutex mu_;
  bool reaped_ = false;
  bool group_killed_ = false;
  int status_ = 0;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_PROCESS_H_
