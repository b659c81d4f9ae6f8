// The engine's browser process: spawned with the DevTools pipe on fds 3 and 4, under a
// guardian process of ours (see guardian.h).
#ifndef CEF_ENGINE_ENGINE_PROCESS_H_
#define CEF_ENGINE_ENGINE_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cef/common/thread_annotations.h"
#include "cef/engine/engine_log.h"

namespace cefrt {

// Finds the engine binary: $CEF_ENGINE_PATH if set, else the Debian path, else `chromium` on
// PATH. Returns an empty string and sets *error when there is none.
std::string FindEngineBinary(std::string* error);

// A running engine. Its parent is the guardian, which alone signals the engine's process
// group and cleans up after us however we end; the engine dies with the guardian
// (parent-death signal). Methods may be called from any thread.
class EngineProcess {
 public:
  struct Options {
    std::string binary;
    std::vector<std::string> args;  // without argv[0]
    // The engine's environment: these, and of ours only what EngineEnvironment lets pass.
    std::map<std::string, std::string> environment;
    bool keep_output = false;  // else the engine's stdout and stderr go to its log (EngineLog)
    // The private directory the guardian removes when we are gone: its path and its locked
    // descriptor, which the guardian holds too (see PrivateDirectory). -1 for none.
    std::string directory;
    int directory_fd = -1;
  };

  // Starts the guardian, which starts the engine. On success *read_fd / *write_fd are our ends
  // of the pipe (close-on-exec).
  static std::unique_ptr<EngineProcess> Spawn(const Options& options, int* read_fd, int* write_fd,
                                              std::string* error);
  // Kills the engine's group if still running and lets the guardian go.
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  pid_t pid() const { return pid_; }
  pid_t guardian_pid() const { return guardian_; }

  // Waits up to |timeout| for the engine to exit. True once it has exited.
  bool WaitForExit(std::chrono::milliseconds timeout);
  // Has the engine's process group killed and waits (bounded) until no helper of it runs any
  // more and the engine is reaped. Until then an engine that exited stays unreaped, so that
  // no signal can reach a reused group id.
  void Kill();
  // Has the group killed as Kill does, without waiting for it to end.
  void RequestKill();
  // True once exited; then |description| says how it ended ("exit code 0", "killed by
  // signal 9 (Killed)").
  bool HasExited(std::string* description = nullptr);

  // The last lines of the engine's own output, once it has ended or |wait| has passed; "" when
  // it said nothing or its output is kept on ours.
  std::string OutputTail(std::chrono::milliseconds wait);

  // For the FATAL path: tells the guardian to clean up now (kill the group, remove the
  // directory) and waits, bounded, until it has. Takes no lock.
  void FinishNow();

 private:
  EngineProcess(pid_t guardian, int control_fd, int report_fd)
      : guardian_(guardian), control_fd_(control_fd), report_fd_(report_fd) {}

  // Reads the guardian's reports that have arrived; mu_ held.
  void Drain() REQUIRES(mu_);
  // Waits until |done| holds (mu_ held while it is checked) or |timeout| has passed.
  template <typename Predicate>
  bool WaitFor(Predicate done, std::chrono::milliseconds timeout);
  void Command(char command);
  std::string DescribeExit() const REQUIRES(mu_);  // mu_ held
  // Waits for the guardian to exit and reaps it.
  void ReapGuardian();

  const pid_t guardian_;
  pid_t pid_ = -1;
  const int control_fd_;
  const int report_fd_;

  Mutex mu_;
  bool exited_ GUARDED_BY(mu_) = false;
  int exit_code_ GUARDED_BY(mu_) = 0;   // CLD_EXITED, CLD_KILLED or CLD_DUMPED
  int exit_value_ GUARDED_BY(mu_) = 0;  // the exit code or the signal
  bool kill_sent_ GUARDED_BY(mu_) = false;
  bool killed_ GUARDED_BY(mu_) = false;
  bool guardian_gone_ GUARDED_BY(mu_) = false;
  std::unique_ptr<EngineLog> log_;  // null with keep_output
};

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_PROCESS_H_
