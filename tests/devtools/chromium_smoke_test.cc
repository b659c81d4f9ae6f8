// One round trip against the installed Chromium over --remote-debugging-pipe=cbor.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cef/devtools/connection.h"
#include "tests/support/wait_until.h"

namespace cefrt::devtools {
namespace {

using namespace std::chrono_literals;
using cefrt::testing::WaitUntil;
namespace fs = std::filesystem;

constexpr char kChromium[] = "/usr/lib/chromium/chromium";

// Owns the child and its profile: whatever assertion fails, the browser is
// reaped (killed by PID if it lingers) and the temp dir removed.
struct BrowserProcess {
  pid_t pid = -1;
  fs::path dir;

  // True if the child exited by itself within `timeout`.
  bool WaitOrKill(std::chrono::milliseconds timeout) {
    if (pid <= 0) return false;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid || done < 0) {
        pid = -1;
        return done > 0 && WIFEXITED(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return false;
  }

  ~BrowserProcess() {
    WaitOrKill(2s);
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ChromiumSmoke, GetVersionThenCloseOverThePipe) {
  if (access(kChromium, X_OK) != 0) GTEST_SKIP() << kChromium << " is not installed";

  BrowserProcess browser;
  char dir_template[] = "/tmp/devtools-smoke-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const fs::path profile = dir_template;
  browser.dir = profile;
  const std::string log_path = (profile / "chromium.log").string();

  // to_browser: we write, Chromium reads fd 3. from_browser: Chromium writes fd 4.
  int to_browser[2];
  int from_browser[2];
  ASSERT_EQ(pipe2(to_browser, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_browser, O_CLOEXEC), 0);

  std::vector<std::string> args = {kChromium,
                                   "--headless=new",
                                   "--remote-debugging-pipe=cbor",
                                   "--user-data-dir=" + (profile / "profile").string(),
                                   "--no-first-run",
                                   "--no-default-browser-check",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync"};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses root otherwise.
  args.push_back("about:blank");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here. Lift both ends above 4 first so
    // the dup2 calls below cannot clobber one another.
    int in = fcntl(to_browser[0], F_DUPFD, 10);
    int out = fcntl(from_browser[1], F_DUPFD, 10);
    int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0) _exit(127);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(to_browser[0]);
  close(from_browser[1]);
  if (pid < 0) {
    close(to_browser[1]);
    close(from_browser[0]);
    FAIL() << "fork failed";
  }
  browser.pid = pid;

  std::atomic<int> closed_calls{0};
  {
    Connection connection(from_browser[0], to_browser[1]);
    ASSERT_TRUE(connection.OnClosed([&] { ++closed_calls; }));
    ASSERT_TRUE(connection.Start());

    std::optional<Reply> version =
        connection.SendAndWait("Browser.getVersion", nlohmann::json::object(), {}, 30s);
    ASSERT_TRUE(version.has_value()) << "no reply; log:\n" << ReadFile(log_path);
    ASSERT_TRUE(version->ok) << version->error;
    EXPECT_TRUE(version->result.contains("product")) << version->result.dump();
    EXPECT_TRUE(version->result.contains("protocolVersion")) << version->result.dump();

    // An unknown command comes back as an error reply, not a crash or a hang.
    std::optional<Reply> unknown =
        connection.SendAndWait("Nothing.here", nlohmann::json::object(), {}, 10s);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_FALSE(unknown->ok);
    EXPECT_NE(unknown->error_code, 0);

    // The reply to Browser.close may race the pipe closing; either is fine.
    connection.SendAndWait("Browser.close", nlohmann::json::object(), {}, 10s);
    WaitUntil([&] { return closed_calls > 0; }, 10s);
    EXPECT_EQ(closed_calls, 1) << "Chromium kept the pipe open after Browser.close";
  }
  EXPECT_TRUE(browser.WaitOrKill(15s)) << "Chromium had to be killed; log:\n" << ReadFile(log_path);
}

}  // namespace
}  // namespace cefrt::devtools
