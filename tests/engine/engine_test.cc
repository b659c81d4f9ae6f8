/*
 * Checks that an engine process, its helper and its private directory are gone once the shell dies
 * or kills the engine, and that a failed start is explained. A FakeEngine given a shell command
 * takes the engine's place, and its WaitStarted yields the directory and process ids to look for.
 * The tests that end a running engine wait for that first, as there is nothing to look for until
 * it has started.
 */
#include "cef/engine/engine.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "include/base/cef_logging.h"
#include "tests/engine/engine_test_support.h"

namespace cefrt {
namespace {

using std::chrono::milliseconds;
using testing::Exists;
using testing::FakeEngine;
using testing::ProcessRuns;
using testing::ScopedTmpdir;
using testing::WaitUntil;

std::unique_ptr<Engine> SpawnEngine(const FakeEngine& fake, std::string* error) {
  EngineConfig config;
  config.app_url = "about:blank";
  return Engine::Spawn(fake.binary(), config, {}, error);
}

bool NothingLeft(const FakeEngine::Started& started) {
  return !Exists(started.home) && !ProcessRuns(started.leader) && !ProcessRuns(started.helper);
}

// However the shell dies, neither its private directory (with a profile in it) nor a process
// of the engine stays.
TEST(EngineTest, NothingOfTheEngineOutlivesTheShellHoweverItDies) {
  const struct {
    const char* what;
    void (*die)();
    bool gone_at_death;  // the FATAL path cleans up before the process ends
  } cases[] = {
      {"SIGKILL", [] { raise(SIGKILL); }, false},
      {"a FATAL log message", [] { LOG(FATAL) << "the check of a test"; }, true},
      {"a crash",
       [] {
         // With the default action back, the signal itself ends the process.
         signal(SIGSEGV, SIG_DFL);
         raise(SIGSEGV);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTmpdir tmpdir;
    FakeEngine fake("exec sleep 600", /*with_helper=*/true);
    // The shell has to die for real, so a child plays it and the test process looks at what is
    // left.
    const pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
      const struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      std::string error;
      std::unique_ptr<Engine> engine = SpawnEngine(fake, &error);
      // _exit skips the test program's own exit handlers in the child. Codes 2 and 3 are normal
      // exits, so a child that failed early or outlived c.die() does not pass as killed by a
      // signal.
      if (!engine || !fake.WaitStarted(milliseconds(5000))) _exit(2);
      c.die();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the shell did not die of a signal: " << status;
    // No waiting here: the child went on to die only after it had seen the start itself.
    const auto started = fake.WaitStarted(milliseconds(0));
    ASSERT_TRUE(started);
    if (c.gone_at_death) {
      EXPECT_FALSE(Exists(started->home)) << "the directory was there when the shell ended";
      EXPECT_FALSE(ProcessRuns(started->leader));
      EXPECT_FALSE(ProcessRuns(started->helper));
    }
    // After SIGKILL the shell can't clean up itself, so the rest may go a moment later; hence the
    // polling.
    EXPECT_TRUE(WaitUntil([&] { return NothingLeft(*started); }, milliseconds(5000)))
        << "directory " << started->home << (Exists(started->home) ? " left" : " gone")
        << ", engine " << (ProcessRuns(started->leader) ? "running" : "gone") << ", helper "
        << (ProcessRuns(started->helper) ? "running" : "gone");
  }
}

TEST(EngineTest, KillEndsTheEngineAndRemovesItsDirectory) {
  ScopedTmpdir tmpdir;
  FakeEngine fake("exec sleep 600", /*with_helper=*/true);
  std::string error;
  std::unique_ptr<Engine> engine = SpawnEngine(fake, &error);
  ASSERT_TRUE(engine) << error;
  const auto started = fake.WaitStarted(milliseconds(5000));
  ASSERT_TRUE(started);
  EXPECT_EQ(started->home, engine->directory());
  engine->Kill();
  // Checked without polling: Kill must not return before the processes and the directory are gone.
  EXPECT_TRUE(NothingLeft(*started));
  std::string how;
  EXPECT_TRUE(engine->HasExited(&how));
  EXPECT_EQ(how, "killed by signal 9 (Killed)");
}

// An engine that dies while starting: the failure says how it ended and what it said last,
// each line fit for stderr; one that says nothing is said to have said nothing.
TEST(EngineTest, AStartFailureSaysTheSignalAndTheEnginesLastOutput) {
  // The first command writes 41 lines, the last with no newline and with an escape byte, which
  // must show as "?".
  const struct {
    const char* ending;
    std::vector<std::string> said;
  } cases[] = {
      {"for i in $(seq 1 40); do echo \"line $i\" >&2; done; printf 'the last\\033[0m words' >&2; "
       "kill -TRAP $$",
       {"(killed by signal 5 (Trace/breakpoint trap)); its last output:\n", "\n  engine: line 40\n",
        "\n  engine: the last?[0m words"}},
      {"exit 3", {"failed to start (exit code 3); it said nothing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    ScopedTmpdir tmpdir;
    FakeEngine fake(c.ending, /*with_helper=*/false);
    std::string error;
    std::unique_ptr<Engine> engine = SpawnEngine(fake, &error);
    // Spawning succeeds even for a command that soon ends; the failure comes out in Start.
    ASSERT_TRUE(engine) << error;
    EXPECT_FALSE(engine->Start(milliseconds(10000), nullptr, &error));
    for (const std::string& said : c.said) EXPECT_NE(error.find(said), std::string::npos) << error;
    EXPECT_EQ(error.find("line 20\n"), std::string::npos) << "more than the last lines";
  }
}

}  // namespace
}  // namespace cefrt
