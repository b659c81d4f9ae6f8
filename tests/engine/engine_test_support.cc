/*
 * Gives the engine tests temporary directories, a shell script to launch as the engine, and
 * process checks that read /proc. The script and the tests communicate through a report file: the
 * script writes its HOME and process ids there, and WaitStarted polls until all three values can
 * be read. Those ids then go to ProcessRuns and the path to Exists.
 */
#include "tests/engine/engine_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace cefrt::testing {

namespace {

// mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated buffer. A failure
// yields an empty string.
std::string MakeTempDir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? buffer.data() : std::string();
}

}  // namespace

ScopedTmpdir::ScopedTmpdir() : ScopedTmpdir(MakeTempDir("engine-test-tmp-")) {
  owned_ = true;
}

ScopedTmpdir::ScopedTmpdir(const std::string& value) : path_(value) {
  // An unset TMPDIR leaves old_ empty, so the destructor unsets the variable again instead of
  // setting it to an empty string.
  if (const char* old = getenv("TMPDIR")) old_ = old;
  setenv("TMPDIR", value.c_str(), 1);
}

ScopedTmpdir::~ScopedTmpdir() {
  if (old_) {
    setenv("TMPDIR", old_->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::error_code ignored;
  if (owned_) std::filesystem::remove_all(path_, ignored);
}

FakeEngine::FakeEngine(const std::string& ending, bool with_helper)
    : dir_(MakeTempDir("engine-test-fake-")),
      binary_(dir_ + "/engine"),
      report_(dir_ + "/started") {
  std::ofstream script(binary_);
  // The report is written under a temporary name and renamed, so a reader sees it whole or not at
  // all. An ending that starts with exec keeps the process id, so the reported $$ stays valid.
  script << "#!/bin/sh\n"
         << "mkdir -p \"$HOME/profile/Default\" && echo x > \"$HOME/profile/Default/Cookies\"\n"
         << (with_helper ? "sleep 600 &\nhelper=$!\n" : "helper=0\n")
         << "echo \"$HOME $$ $helper\" > '" << report_ << ".new' && mv '" << report_ << ".new' '"
         << report_ << "'\n"
         << ending << "\n";
  // Flushes the script and closes the write descriptor before the file is executed; Linux refuses
  // to execute a file that is open for writing.
  script.close();
  chmod(binary_.c_str(), 0755);
}

FakeEngine::~FakeEngine() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::optional<FakeEngine::Started> FakeEngine::WaitStarted(
    std::chrono::milliseconds timeout) const {
  std::optional<Started> started;
  WaitUntil(
      [&] {
        std::ifstream in(report_);
        Started s;
        if (!(in >> s.home >> s.leader >> s.helper)) return false;
        started = s;
        return true;
      },
      timeout);
  return started;
}

char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name sits in parentheses and may itself contain spaces or ')', so the last ')' is
  // the one to look for. In "12 (a) b) S 1" the state S is two characters after it.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

bool ProcessRuns(pid_t pid) {
  const char state = ProcessState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

bool Exists(const std::string& path) {
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace cefrt::testing
