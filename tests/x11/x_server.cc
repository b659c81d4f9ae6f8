#include "tests/x11/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace cefrt::x11::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(15);

// Empty PATH entries are passed over: with "/a::/b" only /a and /b are tried.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The inherited DISPLAY is dropped even when the argument is empty, so Xvfb starts with none and
// openbox sees only the private one.
std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) env.emplace_back(*entry);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// The result borrows the strings' buffers, so the vector must outlive it unchanged. The closing
// null is the end marker that exec needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Everything is prepared before fork(): other threads may hold locks the child would need.
// The child dies with the test process, so a crashed test leaves no server behind.
pid_t Spawn(std::vector<std::string> argv, int keep_fd, const std::string& display) {
  std::vector<std::string> env = EnvironmentWithDisplay(display);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  // The pipe was opened close-on-exec. Clearing the flag here affects the child's copy alone and
  // lets the write end survive the exec.
  if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
  execvpe(args[0], args.data(), envp.data());
  // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied from the
  // test process.
  _exit(127);
}

void EndProcess(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // Zero means the child still runs; its pid, or -1 on an error, ends the loop. After five seconds
  // SIGKILL makes the blocking wait short.
  while (waitpid(*pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  *pid = -1;
}

// Xvfb writes the display number and a newline once it accepts connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    pollfd pfd{fd, POLLIN, 0};
    // Polling in 100 ms slices keeps the deadline checked while Xvfb is silent.
    if (poll(&pfd, 1, 100) <= 0) continue;
    char c = 0;
    // End of file means that no process holds the write end any more, so an Xvfb that exits early
    // is noticed without waiting out the timeout. The bytes '9', '9', newline would give "99".
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

bool ManagerAnnounced(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  int count = 0;
  Atom* props = XListProperties(display, DefaultRootWindow(display), &count);
  bool has_check = false;
  bool has_list = false;
  for (int i = 0; i < count; ++i) {
    has_check |= props[i] == check;
    has_list |= props[i] == list;
  }
  if (props) XFree(props);
  return has_check && has_list;
}

bool InClientList(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, DefaultRootWindow(display),
                     XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1 << 16, False, XA_WINDOW,
                     &type, &format, &count, &after, &data);
  bool found = false;
  // Xlib returns format 32 data as an array of unsigned long, even where that is 64 bits wide, so
  // the cast must not become uint32_t.
  for (unsigned long i = 0; data && format == 32 && i < count; ++i)
    found |= reinterpret_cast<unsigned long*>(data)[i] == window;
  if (data) XFree(data);
  return found;
}

// Openbox announces itself (and even redirects map requests) before it really manages
// windows: under load a window mapped right after start stayed unmanaged. So map a probe
// window, mapping it again until openbox takes it on.
bool ManagesNewWindows(Display* display, Clock::time_point deadline) {
  Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  bool managed = false;
  while (!managed && Clock::now() < deadline) {
    // Mapping a window that is already mapped does nothing, so each retry has to unmap it first to
    // produce a new map request. A round then polls the client list for up to 500 ms.
    XUnmapWindow(display, probe);
    XMapWindow(display, probe);
    XSync(display, False);
    const auto retry = Clock::now() + std::chrono::milliseconds(500);
    while (!(managed = InClientList(display, probe)) && Clock::now() < retry)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XDestroyWindow(display, probe);
  XSync(display, False);
  // Waits for the probe to leave the client list, so that a test does not find it there. Running
  // out of time here does not change the result.
  while (managed && InClientList(display, probe) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return managed;
}

}  // namespace

XServer::Outcome XServer::Start(bool with_window_manager) {
  Outcome outcome;
  if (!OnPath("Xvfb")) {
    outcome.skip_reason = "Xvfb is not installed";
    return outcome;
  }
  if (with_window_manager && !OnPath("openbox")) {
    outcome.skip_reason = "openbox is not installed";
    return outcome;
  }
  // The constructor is private, which rules out make_unique. On the early returns below, this
  // pointer's destructor ends whatever was already started.
  std::unique_ptr<XServer> server(new XServer);
  if (!server->StartXvfb(&outcome.failure)) return outcome;
  if (with_window_manager && !server->StartOpenbox(&outcome.failure)) return outcome;
  outcome.server = std::move(server);
  return outcome;
}

XServer::~XServer() {
  EndProcess(&openbox_pid_);
  EndProcess(&xvfb_pid_);
}

std::string XServer::Describe() {
  std::string text = "display " + display_name_;
  if (openbox_pid_ > 0) {
    const bool exited = waitpid(openbox_pid_, nullptr, WNOHANG) == openbox_pid_;
    text += exited ? ", openbox exited" : ", openbox running";
    // The waitpid above has reaped the process, so its pid may be reused; forgetting it keeps the
    // destructor from signalling a stranger.
    if (exited) openbox_pid_ = -1;
  }
  return text;
}

void XServer::KillServer() {
  if (xvfb_pid_ <= 0) return;
  kill(xvfb_pid_, SIGKILL);
  waitpid(xvfb_pid_, nullptr, 0);
  xvfb_pid_ = -1;
  // A killed server leaves its socket file; it was ours, so it goes.
  const std::string number = display_name_.substr(1);
  unlink(("/tmp/.X11-unix/X" + number).c_str());
  unlink(("/tmp/.X" + number + "-lock").c_str());
}

bool XServer::StartXvfb(std::string* failure) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *failure = "pipe failed";
    return false;
  }
  xvfb_pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                     "-nolisten", "tcp"},
                    fds[1], "");
  // The parent's write end must be closed before reading, or the pipe would stay open after Xvfb
  // exits and the read would never see end of file.
  close(fds[1]);
  const std::string number = ReadDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    *failure = "Xvfb did not report a display number";
    return false;
  }
  display_name_ = ":" + number;
  return true;
}

bool XServer::StartOpenbox(std::string* failure) {
  openbox_pid_ = Spawn({"openbox", "--sm-disable"}, -1, display_name_);
  Display* display = XOpenDisplay(display_name_.c_str());
  if (!display) {
    *failure = "cannot connect to " + display_name_;
    return false;
  }
  const auto deadline = Clock::now() + kStartTimeout;
  bool ready = false;
  while (!(ready = ManagerAnnounced(display)) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Both stages share one deadline: if the announcement takes 4 of the 15 seconds, the probe has
  // 11 left.
  ready = ready && ManagesNewWindows(display, deadline);
  XCloseDisplay(display);
  if (!ready) *failure = "openbox did not announce itself on " + display_name_;
  return ready;
}

}  // namespace cefrt::x11::testing
