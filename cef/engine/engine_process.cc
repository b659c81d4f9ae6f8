#include "cef/engine/engine_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace cefrt {

namespace {

constexpr char kEnginePathVariable[] = "CEF_ENGINE_PATH";
constexpr char kDebianEngine[] = "/usr/lib/chromium/chromium";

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
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// The environment of the child: ours with |overrides| on top, as "NAME=value" strings.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string item(*entry);
    std::string name = item.substr(0, item.find('='));
    if (overrides.count(name) == 0) env.push_back(item);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(pid_t parent, int to_engine, int from_engine, int status_fd,
                            int null_fd, const char* binary, char* const* argv, char* const* envp) {
  // The engine must never outlive us: our death kills it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  setpgid(0, 0);

  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);

  // Move both ends above 4 first, so the dup2 calls below cannot clobber each other.
  int in = fcntl(to_engine, F_DUPFD, 10);
  int out = fcntl(from_engine, F_DUPFD, 10);
  if (in < 0 || out < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0) {
    int err = errno;
    (void)!write(status_fd, &err, sizeof(err));
    _exit(127);
  }
  close(in);
  close(out);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }

  execve(binary, argv, envp);
  int err = errno;
  (void)!write(status_fd, &err, sizeof(err));
  _exit(127);
}

// True while a live (not zombie) process is in the process group |pgid|.
bool GroupHasLiveMembers(pid_t pgid) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool live = false;
  while (struct dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid pgrp ...": comm may hold spaces, so read after the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    long ppid = 0, pgrp = 0;
    fields >> state >> ppid >> pgrp;
    if (pgrp == pgid && state != 'Z' && state != 'X') {
      live = true;
      break;
    }
  }
  closedir(proc);
  return live;
}

}  // namespace

std::string FindEngineBinary(std::string* error) {
  const char* configured = getenv(kEnginePathVariable);
  if (configured && *configured) {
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
  int to_engine[2], from_engine[2], status[2];
  if (pipe2(to_engine, O_CLOEXEC) != 0 || pipe2(from_engine, O_CLOEXEC) != 0 ||
      pipe2(status, O_CLOEXEC) != 0) {
    *error = std::string("cannot create the engine pipe: ") + strerror(errno);
    return nullptr;
  }

  std::vector<std::string> argv_strings{options.binary};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = ChildEnvironment(options.environment);
  std::vector<char*> argv = CStrings(argv_strings);
  std::vector<char*> envp = CStrings(env_strings);

  // The engine's own log lines are noise on a kiosk's terminal.
  const int null_fd = options.keep_output ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("cannot start the engine: ") + strerror(errno);
    for (int fd :
         {to_engine[0], to_engine[1], from_engine[0], from_engine[1], status[0], status[1]}) {
      close(fd);
    }
    return nullptr;
  }
  if (pid == 0) {
    ExecChild(parent, to_engine[0], from_engine[1], status[1], null_fd, options.binary.c_str(),
              argv.data(), envp.data());
  }
  if (null_fd >= 0) close(null_fd);

  close(to_engine[0]);
  close(from_engine[1]);
  close(status[1]);
  std::unique_ptr<EngineProcess> process(new EngineProcess(pid));

  // The status pipe closes on a successful exec; otherwise it carries the child's errno.
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(status[0], &child_errno, sizeof(child_errno));
  } while (n < 0 && errno == EINTR);
  close(status[0]);
  if (n > 0) {
    *error = "cannot start the engine " + options.binary + ": " + strerror(child_errno);
    close(to_engine[1]);
    close(from_engine[0]);
    return nullptr;  // the destructor reaps the child
  }

  *write_fd = to_engine[1];
  *read_fd = from_engine[0];
  return process;
}

EngineProcess::~EngineProcess() {
  Kill();
}

bool EngineProcess::Reap(bool block) {
  if (reaped_) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    reaped_ = true;
    status_ = r == pid_ ? status : 0;
  }
  return reaped_;
}

bool EngineProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (Reap(false)) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void EngineProcess::Kill() {
  std::lock_guard<std::mutex> lock(mu_);
  if (group_killed_) return;
  group_killed_ = true;
  // The group outlives the leader until its helpers exit, so kill it whether or not the leader
  // has been reaped; only once, so a recycled id is never hit.
  kill(-pid_, SIGKILL);
  if (!reaped_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  // Helpers that are still running could write into a directory removed after this returns.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (GroupHasLiveMembers(pid_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool EngineProcess::HasExited(std::string* description) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!Reap(false)) return false;
  if (description) {
    if (WIFSIGNALED(status_)) {
      *description = std::string("killed by signal ") + std::to_string(WTERMSIG(status_)) + " (" +
                     strsignal(WTERMSIG(status_)) + ")";
    } else {
      *description = "exit code " + std::to_string(WEXITSTATUS(status_));
    }
  }
  return true;
}

bool EngineProcess::ExitedCleanly() {
  std::lock_guard<std::mutex> lock(mu_);
  return Reap(false) && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

}  // namespace cefrt
