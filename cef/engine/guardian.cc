#include "cef/engine/guardian.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

#include "cef/engine/tree_removal.h"

namespace cefrt {

namespace {

// Helpers of the engine get this long to die after the group is killed.
constexpr long kGroupEndMs = 2000;
// Without a pidfd (kernels before 5.3), the engine's exit is polled this often.
constexpr int kExitPollMs = 50;

struct DirectoryEntry {  // the kernel's record for getdents64
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&pause, nullptr);
}

bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

// Reads a decimal number at *p and moves past it.
long ReadNumber(const char** p, const char* end) {
  long value = 0;
  while (*p < end && **p >= '0' && **p <= '9') value = value * 10 + (*(*p)++ - '0');
  return value;
}

// True when /proc/<pid>/stat shows a live (not zombie) process in the group |pgid|.
bool LiveInGroup(int proc_fd, const char* pid, pid_t pgid) {
  char path[32];
  size_t n = 0;
  for (const char* c = pid; *c && n < sizeof(path) - 6; ++c) path[n++] = *c;
  for (const char* c = "/stat"; *c; ++c) path[n++] = *c;
  path[n] = '\0';
  const int fd = openat(proc_fd, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char stat[512];
  const ssize_t size = read(fd, stat, sizeof(stat));
  close(fd);
  if (size <= 0) return false;
  // "pid (comm) state ppid pgrp ...": comm may hold anything, so start after the last ')'.
  const char* end = stat + size;
  const char* p = end;
  while (p > stat && p[-1] != ')') --p;
  if (p == stat || end - p < 4) return false;
  const char state = p[1];
  p += 3;
  ReadNumber(&p, end);  // ppid
  if (p < end) ++p;
  const long group = ReadNumber(&p, end);
  return group == pgid && state != 'Z' && state != 'X';
}

bool GroupHasLiveMembers(pid_t pgid) {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return false;
  bool live = false;
  alignas(8) char buffer[4096];
  long n;
  while (!live && (n = syscall(SYS_getdents64, proc, buffer, sizeof(buffer))) > 0) {
    for (long pos = 0; pos < n && !live;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + pos);
      pos += entry->length;
      live = IsNumber(entry->name) && LiveInGroup(proc, entry->name, pgid);
    }
  }
  close(proc);
  return live;
}

void WaitForGroupEnd(pid_t pgid) {
  const long deadline = NowMs() + kGroupEndMs;
  // Killed helpers are gone within a millisecond or two; the shell's exit waits for this.
  long pause_ms = 1;
  while (GroupHasLiveMembers(pgid) && NowMs() < deadline) {
    SleepMs(pause_ms);
    pause_ms = pause_ms < 10 ? pause_ms * 2 : 10;
  }
}

void CloseRange(unsigned first, unsigned last) {
  if (first > last) return;
  if (close_range(first, last, 0) == 0) return;
  struct rlimit limit;
  const unsigned top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                           ? static_cast<unsigned>(limit.rlim_cur)
                           : 65536;
  for (unsigned fd = first; fd <= last && fd < top; ++fd) close(static_cast<int>(fd));
}

}  // namespace

void Guardian::Run() {
  Detach();
  CloseOtherDescriptors();
  StartEngine();
  Watch();
  // The shell has gone, or is going: nothing of the engine may stay, on disk or running.
  KillGroup();
  if (plan_.directory_fd >= 0) RemoveDirectoryTree(plan_.directory_path, plan_.directory_fd);
  _exit(0);
}

void Guardian::Detach() {
  // A group of our own: a signal to the shell's group (Ctrl-C, a supervisor's kill of the
  // job) must not take the guardian down before it has cleaned up. It ends with the shell.
  setpgid(0, 0);
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&set, sig);
  }
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void Guardian::CloseOtherDescriptors() {
  // Above all the shell's own ends of the DevTools pipe: while we held them, the engine
  // would never see the pipe close.
  int keep[] = {plan_.control_fd, plan_.report_fd,   plan_.directory_fd,
                plan_.to_engine,  plan_.from_engine, plan_.output_fd};
  const int count = sizeof(keep) / sizeof(keep[0]);
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0 && keep[j - 1] > keep[j]; --j) {
      const int t = keep[j];
      keep[j] = keep[j - 1];
      keep[j - 1] = t;
    }
  }
  unsigned next = 3;
  for (int fd : keep) {
    if (fd < static_cast<int>(next)) continue;
    CloseRange(next, static_cast<unsigned>(fd) - 1);
    next = static_cast<unsigned>(fd) + 1;
  }
  CloseRange(next, ~0U);
}

void Guardian::StartEngine() {
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) {
    Report(GuardianReport::kStartFailed, 0, errno);
    return;
  }
  const pid_t self = getpid();
  const pid_t pid = _Fork();
  if (pid == 0) ExecEngine(self, status[1]);
  const int fork_errno = errno;
  close(status[1]);
  close(plan_.to_engine);
  close(plan_.from_engine);
  if (plan_.output_fd >= 0) close(plan_.output_fd);
  if (pid < 0) {
    close(status[0]);
    Report(GuardianReport::kStartFailed, 0, fork_errno);
    return;
  }
  // Both sides set the group, so that it exists before anything could signal it.
  setpgid(pid, pid);
  engine_ = pid;
  // The status pipe closes on a successful exec; otherwise it carries the child's errno.
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(status[0], &child_errno, sizeof(child_errno));
  } while (n < 0 && errno == EINTR);
  close(status[0]);
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (n == static_cast<ssize_t>(sizeof(child_errno))) {
    Report(GuardianReport::kStartFailed, 0, child_errno);
  } else {
    Report(GuardianReport::kStarted, 0, pid);
  }
}

void Guardian::ExecEngine(pid_t guardian, int status_fd) {
  // The engine must never outlive its guardian.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != guardian) _exit(127);
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);

  // Everything moves above 4 first, so the dup2 calls below cannot clobber each other.
  const int status = fcntl(status_fd, F_DUPFD_CLOEXEC, 10);
  const int in = fcntl(plan_.to_engine, F_DUPFD, 10);
  const int out = fcntl(plan_.from_engine, F_DUPFD, 10);
  const int output_fd = plan_.output_fd >= 0 ? fcntl(plan_.output_fd, F_DUPFD_CLOEXEC, 10) : -1;
  if (status < 0 || in < 0 || out < 0 || (plan_.output_fd >= 0 && output_fd < 0) ||
      dup2(in, 3) < 0 || dup2(out, 4) < 0) {
    const int err = errno;
    (void)!write(status < 0 ? status_fd : status, &err, sizeof(err));
    _exit(127);
  }
  close(in);
  close(out);
  if (output_fd >= 0) {
    dup2(output_fd, STDOUT_FILENO);
    dup2(output_fd, STDERR_FILENO);
  }
  execve(plan_.binary, plan_.argv, plan_.envp);
  const int err = errno;
  (void)!write(status, &err, sizeof(err));
  _exit(127);
}

void Guardian::Watch() {
  for (;;) {
    struct pollfd fds[2] = {{plan_.control_fd, POLLIN, 0},
                            {exit_reported_ ? -1 : pidfd_, POLLIN, 0}};
    const bool poll_exit = !exit_reported_ && engine_ > 0 && pidfd_ < 0;
    const int ready = poll(fds, 2, poll_exit ? kExitPollMs : -1);
    if (ready < 0 && errno != EINTR) return;
    if (!exit_reported_ && engine_ > 0 && (poll_exit || fds[1].revents)) CheckEngineExit();
    if (fds[0].revents == 0) continue;
    char command = 0;
    const ssize_t n = read(plan_.control_fd, &command, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || command == kGuardianFinish) return;  // end of file: the shell is gone
    if (command == kGuardianKillEngine) KillGroup();
  }
}

void Guardian::CheckEngineExit() {
  siginfo_t info;
  info.si_pid = 0;
  // WNOWAIT: seen, but kept unreaped, so the group's id stays ours.
  if (waitid(P_PID, engine_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == engine_) {
    exit_reported_ = true;
    Report(GuardianReport::kExited, info.si_code, info.si_status);
  }
}

void Guardian::KillGroup() {
  if (engine_ > 0 && !group_killed_) {
    group_killed_ = true;
    // The leader is unreaped, so this group is still the engine's.
    kill(-engine_, SIGKILL);
    kill(engine_, SIGKILL);
    // Helpers still running could write into a directory removed after this.
    WaitForGroupEnd(engine_);
    siginfo_t info;
    info.si_pid = 0;
    while (waitid(P_PID, engine_, &info, WEXITED) < 0 && errno == EINTR) {
    }
    if (!exit_reported_) {
      exit_reported_ = true;
      Report(GuardianReport::kExited, info.si_code, info.si_status);
    }
  }
  Report(GuardianReport::kKilled, 0, 0);
}

void Guardian::Report(int32_t kind, int32_t code, int32_t value) {
  const GuardianReport report = {kind, code, value};
  // Fails with EPIPE once the shell has gone (SIGPIPE is blocked): nobody is left to tell.
  while (write(plan_.report_fd, &report, sizeof(report)) < 0 && errno == EINTR) {
  }
}

}  // namespace cefrt
