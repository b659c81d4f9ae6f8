// The engine's renderers found in a process tree by their command line, and killed by PID.
#include "cef/engine/renderer_processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/wait_until.h"

namespace cefrt {
namespace {

using ::testing::IsEmpty;

// A stand-in engine: a shell whose children sleep under the command lines the engine gives
// its helpers, one a grandchild as under the engine's zygote.
pid_t SpawnTree() {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // a group of its own, so that the test ends all of it
    const char* script =
        "s() { exec -a \"$1\" sleep 30; };"
        "s 'chromium --type=renderer --renderer-client-id=5' &"
        "s 'chromium --type=renderer --extension-process' &"
        "s 'chromium --type=gpu-process' &"
        "( s 'chromium --type=renderer --renderer-client-id=7' & wait ) &"
        "wait";
    execl("/bin/bash", "bash", "-c", script, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(RendererProcessesTest, FindsThePageRenderersBelowTheEngineAndKillsThem) {
  const pid_t engine = SpawnTree();
  ASSERT_GT(engine, 0);
  ASSERT_TRUE(testing::WaitUntil([&] { return RendererProcesses(engine).size() == 2; }))
      << RendererProcesses(engine).size();
  EXPECT_EQ(KillRenderers(engine), 2);
  EXPECT_TRUE(testing::WaitUntil([&] { return RendererProcesses(engine).empty(); }));
  // The others live on.
  EXPECT_EQ(waitpid(engine, nullptr, WNOHANG), 0);
  kill(-engine, SIGKILL);
  waitpid(engine, nullptr, 0);
  EXPECT_THAT(RendererProcesses(engine), IsEmpty());  // no such process any more
}

}  // namespace
}  // namespace cefrt
