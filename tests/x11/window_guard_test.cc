// The window guard, checked through what a client and the window manager see: a later
// top-level window of the engine is never shown, whichever of its connections or processes
// made it, whatever it asks for; other programs' windows are left alone.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "cef/x11/client_process.h"
#include "cef/x11/window_guard.h"

namespace cefrt::x11::testing {
namespace {

TEST(UnexpectedTopLevelTest, EveryLaterTopLevelOfTheEngineButItsFirstConnectionsMenus) {
  constexpr WindowId kRoot = 0x50d, kProtected = 0x600002;
  struct Case {
    const char* what;
    CreatedWindow created;
    WindowId protected_window;
    bool unexpected;
  } cases[] = {
      {"a later top-level of the first connection",
       {0x600016, false, kRoot, true, true},
       kProtected,
       true},
      {"a top-level of another connection of the engine (a GTK dialog)",
       {0xa00006, false, kRoot, false, true},
       kProtected,
       true},
      {"an unmanaged one of another connection of the engine",
       {0xa00007, true, kRoot, false, true},
       kProtected,
       true},
      {"the protected window itself", {kProtected, false, kRoot, true, true}, kProtected, false},
      {"a menu or a <select> list of the first connection",
       {0x600020, true, kRoot, true, true},
       kProtected,
       false},
      {"a child window", {0x600021, false, 0x600002, true, true}, kProtected, false},
      {"another program's window", {0x800001, false, kRoot, false, false}, kProtected, false},
      {"anything before a window is protected", {0x600016, false, kRoot, true, true}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUnexpectedTopLevel(c.created, kRoot, c.protected_window), c.unexpected) << c.what;
  }
}

TEST(ProcessTreeTest, TiesAProcessToItsAncestors) {
  EXPECT_TRUE(IsInProcessTree(getpid(), getpid()));
  EXPECT_TRUE(IsInProcessTree(getpid(), getppid()));
  EXPECT_FALSE(IsInProcessTree(getppid(), getpid()));
  EXPECT_FALSE(IsInProcessTree(0, getpid()));
}

// A child that has left this process's group is no longer tied to it by the group; its own
// descendants still are, by the parent chain.
TEST(ProcessTreeTest, TiesAProcessToTheEngineByTreeOrByGroupAndSession) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    char byte = 1;
    (void)!write(ready[1], &byte, 1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_TRUE(IsOfEngine(child, getpid())) << "a descendant";
  EXPECT_FALSE(IsOfEngine(getpid(), child)) << "its parent, in another group";
  EXPECT_FALSE(IsOfEngine(getppid(), child));
  EXPECT_FALSE(IsOfEngine(0, child));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

// The engine's stand-in, a process of its own (tests/x11/engine_windows_main.cc).
class FakeEngine {
 public:
  FakeEngine() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);  // else its input never ends
      setpgid(0, 0);  // as the engine runs, in a group of its own
      execl(ENGINE_WINDOWS_BIN, ENGINE_WINDOWS_BIN, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~FakeEngine() {
    if (to_) fclose(to_);  // end of input: it exits
    if (from_) fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // Makes and maps a window; returns its id, or 0.
  Window Make(const char* what) {
    if (!to_ || !from_) return 0;
    fprintf(to_, "%s\n", what);
    fflush(to_);
    unsigned long window = 0;
    return fscanf(from_, "%lx", &window) == 1 ? window : 0;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

template <typename Environment>
class WindowGuardTest : public XServerTest<Environment> {
 protected:
  bool KeptAway(Recorder<WindowId>& hidden, Window window) {
    if (!WaitUntil([&] { return hidden.Count(window) == 1; })) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(this->client().display(), window, &attributes)) return false;
    // Mapped under a window never shown, or unmapped by a window manager that had it first.
    EXPECT_NE(attributes.map_state, IsViewable);
    if (this->kWindowManager) {
      EXPECT_TRUE(WaitUntil([&] { return !this->client().InClientList(window); }))
          << "the window manager took it on";
    }
    return true;
  }
};
TYPED_TEST_SUITE(WindowGuardTest, BothEnvironments, EnvironmentNames);

TYPED_TEST(WindowGuardTest, LaterWindowsOfTheEngineAreNeverShownWhicheverConnectionMadeThem) {
  Recorder<WindowId> hidden;
  WindowGuard guard(this->services(), hidden.Callback());
  FakeEngine engine;
  const Window first = engine.Make("managed");
  ASSERT_NE(first, 0u);
  if (this->kWindowManager) {
    ASSERT_TRUE(WaitUntil([&] { return this->client().InClientList(first); }));
  }
  guard.Protect(first);
  ASSERT_TRUE(Fence(this->services()));

  for (const char* what :
       {"managed", "managed second", "menu second", "child-process", "reparented-helper"}) {
    const Window window = engine.Make(what);
    ASSERT_NE(window, 0u) << what;
    EXPECT_TRUE(this->KeptAway(hidden, window)) << what << " was not kept away";
  }
  EXPECT_EQ(this->client().MapState(first), IsViewable);
}

TYPED_TEST(WindowGuardTest, OtherProgramsAndTheEnginesMenusAreLeftAlone) {
  Recorder<WindowId> hidden;
  WindowGuard guard(this->services(), hidden.Callback());
  FakeEngine engine;
  const Window first = engine.Make("managed");
  ASSERT_NE(first, 0u);
  guard.Protect(first);
  ASSERT_TRUE(Fence(this->services()));

  // The test process is another program: not the engine, nor a descendant of it.
  const Window elsewhere = this->client().CreateClientWindow(4242);
  const Window menu = engine.Make("menu");
  EXPECT_TRUE(WaitUntil([&] { return this->client().MapState(elsewhere) == IsViewable; }));
  EXPECT_TRUE(WaitUntil([&] { return this->client().MapState(menu) == IsViewable; }));
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_TRUE(hidden.values().empty());
}

}  // namespace
}  // namespace cefrt::x11::testing
