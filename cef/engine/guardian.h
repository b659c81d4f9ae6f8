// The guardian: a small process of ours between the shell and the engine. It is the engine's
// parent and the only process that signals the engine's process group; it keeps the engine
// unreaped (a zombie) until it has killed the group, so the group's id cannot have been
// reused by then. When the shell goes, however it dies (SIGKILL and crashes included), its end
// of the control pipe closes: the guardian then kills the group, waits for it to end, removes
// the private directory and exits.
//
// It is forked from the shell while other threads run, so everything it does is
// async-signal-safe: raw system calls, no allocation, no lock.
#ifndef CEF_ENGINE_GUARDIAN_H_
#define CEF_ENGINE_GUARDIAN_H_

#include <sys/types.h>

#include <cstdint>

namespace cefrt {

// Commands on the control pipe, shell to guardian, one byte each.
constexpr char kGuardianKillEngine = 'K';  // kill the engine's group, then report kKilled
constexpr char kGuardianFinish = 'F';      // clean up as if the shell had gone, then exit

// Reports on the report pipe, guardian to shell; written whole (smaller than PIPE_BUF).
struct GuardianReport {
  enum Kind : int32_t {
    kStarted = 1,  // |value| is the engine's pid
    kStartFailed,  // |value| is the errno of the failed fork or exec
    kExited,       // |code| is the CLD_* code and |value| the exit code or signal
    kKilled,       // the group is killed and the engine reaped
  };
  int32_t kind;
  int32_t code;
  int32_t value;
};

// Everything the guardian needs, made before the fork.
struct GuardianPlan {
  int control_fd;    // read end of the control pipe
  int report_fd;     // write end of the report pipe
  int directory_fd;  // the locked private directory; -1 for none
  const char* directory_path;
  // The engine: binary, argv and environment for execve, and its ends of the DevTools pipe,
  // which become fds 3 (commands in) and 4 (messages out).
  const char* binary;
  char* const* argv;
  char* const* envp;
  int to_engine;
  int from_engine;
  int output_fd;  // the engine's stdout and stderr; -1 keeps ours
};

class Guardian {
 public:
  explicit Guardian(const GuardianPlan& plan) : plan_(plan) {}
  Guardian(const Guardian&) = delete;
  Guardian& operator=(const Guardian&) = delete;

  // The guardian process, from just after the fork to its exit.
  [[noreturn]] void Run();

 private:
  void Detach();
  void CloseOtherDescriptors();
  void StartEngine();
  [[noreturn]] void ExecEngine(pid_t guardian, int status_fd);
  void Watch();
  void CheckEngineExit();
  void KillGroup();
  void Report(int32_t kind, int32_t code, int32_t value);

  const GuardianPlan plan_;
  pid_t engine_ = -1;
  int pidfd_ = -1;
  bool exit_reported_ = false;
  bool group_killed_ = false;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_GUARDIAN_H_
