// For the engine layer's tests: a private TMPDIR, a stand-in engine script, and a look at
// processes through /proc.
#ifndef TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
#define TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/wait_until.h"

namespace cefrt::testing {

// A fresh directory used as TMPDIR while it lives, so the tests never meet another run's
// private directories; removed with its contents.
class ScopedTmpdir {
 public:
  ScopedTmpdir();
  // Sets TMPDIR to |value| and owns nothing.
  explicit ScopedTmpdir(const std::string& value);
  ~ScopedTmpdir();
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool owned_ = false;
  std::optional<std::string> old_;
};

// A shell script standing in for the engine. It writes a profile file under its HOME (the
// private directory), may start a helper in its process group, reports itself, then ends as
// |ending| says ("exec sleep 600", "exit 3", "kill -9 $$").
class FakeEngine {
 public:
  struct Started {
    std::string home;
    pid_t leader = 0;
    pid_t helper = 0;  // 0 without a helper
  };

  FakeEngine(const std::string& ending, bool with_helper);
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  const std::string& binary() const { return binary_; }
  // What the script reported, once it has; also from another process than the one that
  // started it (the report is a file).
  std::optional<Started> WaitStarted(std::chrono::milliseconds timeout) const;

 private:
  std::string dir_;
  std::string binary_;
  std::string report_;
};

// The process's state letter from /proc ('R', 'S', 'Z', ...), or 0 when there is none.
char ProcessState(pid_t pid);
// Running: there, and not a zombie.
bool ProcessRuns(pid_t pid);
bool Exists(const std::string& path);

}  // namespace cefrt::testing

#endif  // TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
