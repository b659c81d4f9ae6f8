/*
 * Starts a dbus-daemon of our own, connects to it and takes kIbusName there, so that clients of
 * this bus find us under that name. Start writes the configuration, forks and execs the daemon,
 * and reads the bus's address from a pipe before Connect uses it. From the moment the child runs,
 * the InputMethodBus object owns it, so a failed step and a normal end share one clean-up, the
 * destructor. Failures come back as a null pointer, with the cause in *error.
 */
#include "cef/engine/input_method_bus.h"

#include <dbus/dbus.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace cefrt {

namespace {

constexpr char kDaemon[] = "/usr/bin/dbus-daemon";
constexpr int kAddressTimeoutMs = 5000;
constexpr int kEndTimeoutMs = 2000;

// Escapes in one pass, so an ampersand it has just written is not escaped again. Quotes stay as
// they are: the result goes into element text, not into an attribute.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// No service directory: nothing can be started through the bus. Only we and the engine can
// reach the socket (the private directory is ours alone); the limits keep a flooding client
// from growing the daemon.
std::string Configuration(const std::string& socket_path) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:path=" +
         XmlEscaped(socket_path) +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\"/>\n"
         "    <allow receive_sender=\"*\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "  <limit name=\"max_incoming_bytes\">1000000</limit>\n"
         "  <limit name=\"max_outgoing_bytes\">1000000</limit>\n"
         "  <limit name=\"max_message_size\">100000</limit>\n"
         "  <limit name=\"max_completed_connections\">64</limit>\n"
         "  <limit name=\"max_incomplete_connections\">16</limit>\n"
         "</busconfig>\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  // Buffered text may fail to reach the disk only at the flush, so the result is taken after it. A
  // failed open gives false here too.
  return static_cast<bool>(out.flush());
}

long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecDaemon(pid_t parent, int address_fd, char* const* argv) {
  // The bus must never outlive the runtime, also when the runtime is killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, no death signal would ever come; a changed parent
  // pid shows that case.
  if (getppid() != parent) _exit(127);
  // A blocked signal mask and ignored signals survive execve. With SIGTERM still blocked, the
  // daemon would miss EndDaemon's polite request.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  const int null_fd = open("/dev/null", O_RDWR);
  // The copy at 10 or above cannot be overwritten by the dup2 calls onto 0 to 3. Going through it
  // also makes dup2 create a fresh fd 3 without close-on-exec, even if address_fd was 3 already.
  const int out = fcntl(address_fd, F_DUPFD, 10);
  if (null_fd < 0 || out < 0 || dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 ||
      dup2(null_fd, 2) < 0 || dup2(out, 3) < 0) {
    _exit(127);
  }
  if (close_range(4, ~0U, 0) != 0) {
    for (int fd = 4; fd < 65536; ++fd) close(fd);
  }
  char* const no_environment[] = {nullptr};
  execve(kDaemon, argv, no_environment);
  _exit(127);
}

// The first line dbus-daemon prints on |fd|: the bus's address.
std::string ReadAddress(int fd, std::string* error) {
  std::string text;
  const long deadline = NowMs() + kAddressTimeoutMs;
  // The deadline is set once, before the loop, so output that arrives in small pieces cannot
  // extend the wait.
  while (text.find('\n') == std::string::npos) {
    const long left = deadline - NowMs();
    struct pollfd p = {fd, POLLIN, 0};
    const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      *error = std::string(kDaemon) + " gave no address within " +
               std::to_string(kAddressTimeoutMs) + " ms";
      return std::string();
    }
    char chunk[256];
    const ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = std::string(kDaemon) + " ended without an address";
      return std::string();
    }
    text.append(chunk, static_cast<size_t>(n));
    if (text.size() > 4096) break;
  }
  return text.substr(0, text.find('\n'));
}

// Asks with SIGTERM, then polls every 2 ms. After kEndTimeoutMs it uses SIGKILL, which cannot be
// ignored, so the blocking waitpid then reaps the child.
void EndDaemon(pid_t pid) {
  kill(pid, SIGTERM);
  const long deadline = NowMs() + kEndTimeoutMs;
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (NowMs() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    usleep(2000);
  }
}

}  // namespace

std::unique_ptr<InputMethodBus> InputMethodBus::Start(const std::string& directory,
                                                      std::string* error) {
  const std::string socket_path = directory + "/input-method-bus";
  const std::string config_path = directory + "/input-method-bus.conf";
  // sun_path must also hold the terminating null: with Linux's 108 bytes, a path of 107 characters
  // passes and one of 108 is refused.
  if (socket_path.size() >= sizeof(sockaddr_un::sun_path)) {
    *error = "the path of the input method's bus is too long: " + socket_path;
    return nullptr;
  }
  // Checked before the fork because a failed execve in the child would show here only as a pipe
  // that closed without an address.
  if (access(kDaemon, X_OK) != 0) {
    *error = std::string(kDaemon) + " is missing (Debian package dbus-daemon)";
    return nullptr;
  }
  if (!WriteFile(config_path, Configuration(socket_path))) {
    *error = "cannot write " + config_path + ": " + strerror(errno);
    return nullptr;
  }
  int address_pipe[2];
  if (pipe2(address_pipe, O_CLOEXEC) != 0) {
    *error = std::string("cannot create a pipe: ") + strerror(errno);
    return nullptr;
  }
  // Everything the child needs is made before fork: no allocation after it.
  std::string config_arg = "--config-file=" + config_path;
  std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                             config_arg.data(), const_cast<char*>("--print-address=3"), nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecDaemon(parent, address_pipe[1], argv.data());
  const int fork_errno = errno;
  // While we held this write end, ReadAddress would never see end of file when the daemon dies
  // early, and would wait out its whole timeout.
  close(address_pipe[1]);
  if (pid < 0) {
    close(address_pipe[0]);
    *error = std::string("cannot start dbus-daemon: ") + strerror(fork_errno);
    return nullptr;
  }
  // From here on, returning null destroys the object, which ends the daemon and removes the
  // socket.
  std::unique_ptr<InputMethodBus> bus(new InputMethodBus(pid, socket_path));
  bus->address_ = ReadAddress(address_pipe[0], error);
  close(address_pipe[0]);
  if (bus->address_.empty() || !bus->Connect(error)) return nullptr;
  return bus;
}

InputMethodBus::InputMethodBus(pid_t pid, std::string socket_path)
    : pid_(pid), socket_path_(std::move(socket_path)) {}

InputMethodBus::~InputMethodBus() {
  // libdbus wants a private connection closed explicitly before its last reference goes.
  if (connection_) {
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  EndDaemon(pid_);
  unlink(socket_path_.c_str());
}

bool InputMethodBus::Connect(std::string* error) {
  // The runtime decides about SIGPIPE itself.
  dbus_connection_set_change_sigpipe(FALSE);
  DBusError dbus_error;
  dbus_error_init(&dbus_error);
  connection_ = dbus_connection_open_private(address_.c_str(), &dbus_error);
  if (connection_) {
    // Keeps libdbus from ending the whole process when the daemon goes away.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    if (dbus_bus_register(connection_, &dbus_error)) {
      const int reply =
          dbus_bus_request_name(connection_, kIbusName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &dbus_error);
      // Without queueing, a name that is already owned gives another reply and leaves dbus_error
      // unset, so the message below then carries no detail. The connection is left for the
      // destructor to close.
      if (reply == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) return true;
    }
  }
  *error = std::string("cannot take ") + kIbusName + " on the input method's bus" +
           (dbus_error_is_set(&dbus_error) ? std::string(": ") + dbus_error.message : "");
  dbus_error_free(&dbus_error);
  return false;
}

}  // namespace cefrt
