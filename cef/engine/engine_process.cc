/*
 * Finds the engine's binary and runs it under a forked guardian process, which takes single-byte
 * commands on a socket and answers with fixed-size reports on a pipe. Spawn builds the plan, forks
 * and waits for the first report. Later calls such as HasExited, RequestKill and WaitFor go
 * through Drain, which turns queued reports into flags under mu_; FinishNow bypasses both the lock
 * and the flags. The destructor kills, closes the control socket and then reaps, in that order.
 */
#include "cef/engine/engine_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "cef/engine/engine_environment.h"
#include "cef/engine/guardian.h"

extern char** environ;

namespace cefrt {

namespace {

constexpr char kEnginePathVariable[] = "CEF_ENGINE_PATH";
constexpr char kDebianEngine[] = "/usr/lib/chromium/chromium";
// The guardian's own wait for the group is bounded at 2 s; this covers it.
constexpr auto kKillTimeout = std::chrono::milliseconds(5000);

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string SearchPath(const char* name) {
  const char* path = getenv("PATH");
  if (!path) return std::string();
  std::string all(path);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    // Empty PATH entries, which a shell would take as the current directory, are skipped:
    // "/usr/bin::/opt/bin" tries just the two named directories.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// The pointers lead into |strings|, which must stay alive and unchanged while they are used. The
// closing null is the end mark that exec calls expect.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Reads one whole report, blocking; false when the guardian has gone.
bool ReadReport(int fd, GuardianReport* report) {
  ssize_t n;
  do {
    n = read(fd, report, sizeof(*report));
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof(*report));
}

}  // namespace

std::string FindEngineBinary(std::string* error) {
  const char* configured = getenv(kEnginePathVariable);
  if (configured && *configured) {
    // A configured path that fails is an error, with no fall-back to another engine; an empty
    // variable counts as unset.
    if (IsExecutableFile(configured)) return configured;
    *error = std::string("the engine set by ") + kEnginePathVariable + " (" + configured +
             ") is not an executable file; point " + kEnginePathVariable +
             " at the chromium binary or unset it";
    return std::string();
  }
  if (IsExecutableFile(kDebianEngine)) return kDebianEngine;
  std::string found = SearchPath("chromium");
  if (!found.empty()) return found;
  *error = std::string("chromium not found at ") + kDebianEngine +
           " or on PATH; install the chromium package or set " + kEnginePathVariable;
  return std::string();
}

std::unique_ptr<EngineProcess> EngineProcess::Spawn(const Options& options, int* read_fd,
                                                    int* write_fd, std::string* error) {
  // The control channel is a socket so that a command to a guardian that has gone fails
  // with EPIPE rather than raising SIGPIPE.
  int to_engine[2], from_engine[2], control[2], report[2];
  if (pipe2(to_engine, O_CLOEXEC) != 0 || pipe2(from_engine, O_CLOEXEC) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0 ||
      pipe2(report, O_CLOEXEC) != 0) {
    *error = std::string("cannot create the engine pipe: ") + strerror(errno);
    return nullptr;
  }

  // The argument and environment arrays are built before the fork, because the child of a process
  // with threads cannot safely allocate memory before it execs.
  std::vector<std::string> argv_strings{options.binary};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = EngineEnvironment(environ, options.environment);
  std::vector<char*> argv = CStrings(argv_strings);
  std::vector<char*> envp = CStrings(env_strings);

  // The engine's own log lines are noise on a kiosk's terminal: they go to a pipe whose last
  // lines are kept for a start failure.
  int output[2] = {-1, -1};
  if (!options.keep_output && pipe2(output, O_CLOEXEC) != 0) {
    *error = std::string("cannot create the engine's log pipe: ") + strerror(errno);
    for (int fd : {to_engine[0], to_engine[1], from_engine[0], from_engine[1], control[0],
                   control[1], report[0], report[1]}) {
      close(fd);
    }
    return nullptr;
  }
  GuardianPlan plan;
  plan.control_fd = control[0];
  plan.report_fd = report[1];
  plan.directory_fd = options.directory_fd;
  plan.directory_path = options.directory.c_str();
  plan.binary = options.binary.c_str();
  plan.argv = argv.data();
  plan.envp = envp.data();
  plan.to_engine = to_engine[0];
  plan.from_engine = from_engine[1];
  plan.output_fd = output[1];

  const pid_t guardian = fork();
  // The child must not return from Run, or it would go on with the parent's half of this function.
  if (guardian == 0) Guardian(plan).Run();
  // Saved at once, as the closes below may overwrite errno.
  const int fork_errno = errno;
  // The parent must drop the child's ends, or its own copies would keep end of file from ever
  // showing on the report and output pipes.
  for (int fd : {to_engine[0], from_engine[1], control[0], report[1], output[1]}) {
    if (fd >= 0) close(fd);
  }
  if (guardian < 0) {
    *error = std::string("cannot start the engine: ") + strerror(fork_errno);
    for (int fd : {to_engine[1], from_engine[0], control[1], report[0], output[0]}) {
      if (fd >= 0) close(fd);
    }
    return nullptr;
  }
  std::unique_ptr<EngineProcess> process(new EngineProcess(guardian, control[1], report[0]));
  if (output[0] >= 0) process->log_ = std::make_unique<EngineLog>(output[0]);

  GuardianReport first;
  const bool reported = ReadReport(report[0], &first);
  // The first read blocks, since the start needs an answer. From now on Drain must get EAGAIN on
  // an empty pipe instead of hanging with mu_ held.
  fcntl(report[0], F_SETFL, O_NONBLOCK);
  if (!reported || first.kind != GuardianReport::kStarted) {
    *error =
        "cannot start the engine " + options.binary + ": " +
        (reported && first.kind == GuardianReport::kStartFailed ? strerror(first.value)
                                                                : "its guardian process ended");
    close(to_engine[1]);
    close(from_engine[0]);
    return nullptr;  // the destructor lets the guardian go
  }
  process->pid_ = first.value;
  *write_fd = to_engine[1];
  *read_fd = from_engine[0];
  return process;
}

EngineProcess::~EngineProcess() {
  Kill();
  // End of file on the control channel: the guardian cleans up what is left and exits.
  close(control_fd_);
  ReapGuardian();
  close(report_fd_);
}

// Needs mu_. Takes reports until the pipe is empty, when the read fails with EAGAIN and leaves
// through the size test. An exit report sets exited_ but not killed_, so a later Kill still sends
// its command and waits.
void EngineProcess::Drain() {
  for (;;) {
    GuardianReport report;
    const ssize_t n = read(report_fd_, &report, sizeof(report));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      // The guardian has gone, and the engine with it (its parent-death signal).
      guardian_gone_ = true;
      killed_ = true;
      exited_ = true;
      return;
    }
    if (n != static_cast<ssize_t>(sizeof(report))) return;
    if (report.kind == GuardianReport::kExited) {
      exited_ = true;
      exit_code_ = report.code;
      exit_value_ = report.value;
    } else if (report.kind == GuardianReport::kKilled) {
      killed_ = true;
    }
  }
}

template <typename Predicate>
bool EngineProcess::WaitFor(Predicate done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      MutexLock lock(mu_);
      Drain();
      // Tested after a drain, so even a timeout of zero sees what is already queued. With the
      // guardian gone no further report can come. The lock is released before the poll, so other
      // threads can drain or kill meanwhile.
      if (done() || guardian_gone_) return done();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Short slices: another thread may take the report this poll woke up for.
    struct pollfd ready = {report_fd_, POLLIN, 0};
    poll(&ready, 1, static_cast<int>(std::min<int64_t>(left.count(), 50)));
  }
}

// Takes no lock, so FinishNow can use it. Errors other than EINTR are dropped: a guardian that has
// gone shows as end of file on the report pipe.
void EngineProcess::Command(char command) {
  while (send(control_fd_, &command, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

bool EngineProcess::WaitForExit(std::chrono::milliseconds timeout) {
  return WaitFor([this]() REQUIRES(mu_) { return exited_; }, timeout);
}

void EngineProcess::Kill() {
  RequestKill();
  WaitFor([this]() REQUIRES(mu_) { return killed_; }, kKillTimeout);
}

void EngineProcess::RequestKill() {
  MutexLock lock(mu_);
  Drain();
  // One command serves all callers; each Kill still waits for killed_ itself, for at most 5 s.
  if (killed_ || kill_sent_) return;
  kill_sent_ = true;
  Command(kGuardianKillEngine);
}

bool EngineProcess::HasExited(std::string* description) {
  MutexLock lock(mu_);
  Drain();
  if (!exited_) return false;
  if (description) *description = DescribeExit();
  return true;
}

// exit_code_ holds a CLD_ code and exit_value_ the status or signal number that goes with it:
// CLD_KILLED with 9 gives "killed by signal 9 (Killed)". The last return covers end of file on the
// report pipe, which sets exited_ without a code.
std::string EngineProcess::DescribeExit() const {
  if (exit_code_ == CLD_EXITED) return "exit code " + std::to_string(exit_value_);
  if (exit_code_ == CLD_KILLED || exit_code_ == CLD_DUMPED) {
    return "killed by signal " + std::to_string(exit_value_) + " (" + strsignal(exit_value_) + ")";
  }
  return "ended with its guardian process";
}

std::string EngineProcess::OutputTail(std::chrono::milliseconds wait) {
  if (!log_) return std::string();
  // Gives the last lines time to arrive; after a timeout the tail read so far is returned.
  log_->WaitForEnd(wait);
  return log_->Tail();
}

// Does not take mu_, which the calling thread might already hold, and leaves the flags untouched:
// the reports it reads are thrown away.
void EngineProcess::FinishNow() {
  Command(kGuardianFinish);
  // The report pipe hangs up once the guardian has exited, its work done.
  const auto deadline = std::chrono::steady_clock::now() + kKillTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd ready = {report_fd_, POLLIN, 0};
    if (poll(&ready, 1, 50) < 0 && errno != EINTR) return;
    if (ready.revents & (POLLHUP | POLLERR)) return;
    // The pipe has to be emptied, or poll would return at once each time and the loop would spin.
    if (ready.revents & POLLIN) {
      char discard[64];
      (void)!read(report_fd_, discard, sizeof(discard));
    }
  }
}

void EngineProcess::ReapGuardian() {
  // End of file means the guardian is exiting, so a blocking waitpid is short. If that has not
  // come in time, WNOHANG keeps the destructor from hanging.
  const bool gone = WaitFor([this]() REQUIRES(mu_) { return guardian_gone_; }, kKillTimeout);
  int status = 0;
  while (waitpid(guardian_, &status, gone ? 0 : WNOHANG) < 0 && errno == EINTR) {
  }
}

}  // namespace cefrt
