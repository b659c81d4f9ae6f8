/*
 * Starts small fake engines as real processes and checks how EngineProcess waits for them,
 * describes their end and kills their process group. SpawnEngine fills a Spawned, which owns the
 * process and two pipe descriptors; the tests then compare WaitForExit, HasExited and Kill with
 * the state the system reports for the leader and its helper.
 */
#include "cef/engine/engine_process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.h"

namespace cefrt {
namespace {

using std::chrono::milliseconds;
using testing::FakeEngine;
using testing::ProcessRuns;
using testing::ProcessState;
using testing::WaitUntil;

struct Spawned {
  std::unique_ptr<EngineProcess> process;
  int read_fd = -1;
  int write_fd = -1;
  // The process object goes first, while the pipe ends are still open. The descriptors are closed
  // here because the caller of Spawn owns them; -1 means that none was handed out.
  ~Spawned() {
    process.reset();
    if (read_fd >= 0) close(read_fd);
    if (write_fd >= 0) close(write_fd);
  }
};

void SpawnEngine(const std::string& binary, Spawned* out, std::string* error) {
  EngineProcess::Options options;
  options.binary = binary;
  options.environment = {{"HOME", "/tmp"}};
  out->process = EngineProcess::Spawn(options, &out->read_fd, &out->write_fd, error);
}

// A signal to the group of a reaped leader could reach a group that reuses its id: the
// leader stays unreaped (a zombie) until its group has been killed.
TEST(EngineProcessTest, AnEngineThatEndedStaysUnreapedUntilItsGroupIsKilled) {
  // The leader ends by itself with code 3 while its helper lives on, so the group still has a
  // member after the leader is gone.
  FakeEngine fake("exit 3", /*with_helper=*/true);
  Spawned spawned;
  std::string error;
  SpawnEngine(fake.binary(), &spawned, &error);
  ASSERT_TRUE(spawned.process) << error;
  const auto started = fake.WaitStarted(milliseconds(5000));
  ASSERT_TRUE(started);

  ASSERT_TRUE(spawned.process->WaitForExit(milliseconds(5000)));
  std::string how;
  EXPECT_TRUE(spawned.process->HasExited(&how));
  EXPECT_EQ(how, "exit code 3");
  // 'Z' is the zombie state: HasExited has to learn the exit status without reaping the process,
  // which keeps its id from being reused.
  EXPECT_EQ(ProcessState(started->leader), 'Z') << "the leader was reaped before its group died";
  EXPECT_TRUE(ProcessRuns(started->helper));

  spawned.process->Kill();
  EXPECT_FALSE(ProcessRuns(started->helper)) << "the group's helper outlived Kill";
  // A state of 0 stands for no such process, so Kill has reaped the leader too.
  EXPECT_EQ(ProcessState(started->leader), 0) << "the leader was not reaped after Kill";
}

// In the scripts $$ is the shell's own process id, so the leader dies by the signal itself instead
// of exiting with a code.
TEST(EngineProcessTest, SaysHowTheEngineEnded) {
  const struct {
    const char* ending;
    const char* description;
  } cases[] = {
      {"exit 0", "exit code 0"},
      {"exit 7", "exit code 7"},
      {"kill -9 $$", "killed by signal 9 (Killed)"},
      {"kill -SEGV $$", "killed by signal 11 (Segmentation fault)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    FakeEngine fake(c.ending, /*with_helper=*/false);
    Spawned spawned;
    std::string error;
    SpawnEngine(fake.binary(), &spawned, &error);
    ASSERT_TRUE(spawned.process) << error;
    ASSERT_TRUE(spawned.process->WaitForExit(milliseconds(5000)));
    std::string how;
    ASSERT_TRUE(spawned.process->HasExited(&how));
    EXPECT_EQ(how, c.description);
  }
}

TEST(EngineProcessTest, ARunningEngineHasNotExitedUntilKilled) {
  // exec puts sleep in the shell's place under the same process id, so the leader is the process
  // that keeps running.
  FakeEngine fake("exec sleep 600", /*with_helper=*/true);
  Spawned spawned;
  std::string error;
  SpawnEngine(fake.binary(), &spawned, &error);
  ASSERT_TRUE(spawned.process) << error;
  const auto started = fake.WaitStarted(milliseconds(5000));
  ASSERT_TRUE(started);
  EXPECT_EQ(spawned.process->pid(), started->leader);
  EXPECT_FALSE(spawned.process->WaitForExit(milliseconds(100)));
  EXPECT_FALSE(spawned.process->HasExited());

  spawned.process->Kill();
  EXPECT_TRUE(spawned.process->HasExited());
  EXPECT_FALSE(ProcessRuns(started->leader));
  EXPECT_FALSE(ProcessRuns(started->helper));
  spawned.process->Kill();  // a second Kill signals nothing
}

TEST(EngineProcessTest, AnEngineThatCannotBeStartedIsReported) {
  Spawned spawned;
  std::string error;
  SpawnEngine("/nonexistent/engine", &spawned, &error);
  EXPECT_FALSE(spawned.process);
  // The message must give both the path that was tried and the system's reason.
  EXPECT_NE(error.find("/nonexistent/engine"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace cefrt
