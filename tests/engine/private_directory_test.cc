#include "cef/engine/private_directory.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.h"

namespace cefrt {
namespace {

using testing::Exists;
using testing::ScopedTmpdir;

TEST(PrivateDirectoryTest, IsPrivateAndRemovedWithEverythingInIt) {
  ScopedTmpdir tmpdir;
  std::string error;
  auto dir = PrivateDirectory::Create(&error);
  ASSERT_TRUE(dir) << error;
  struct stat st;
  ASSERT_EQ(stat(dir->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const std::string nested = dir->Sub("profile") + "/Default";
  ASSERT_EQ(mkdir(nested.c_str(), 0700), 0);
  std::ofstream(nested + "/Cookies") << "x";
  const std::string path = dir->path();
  dir.reset();
  EXPECT_FALSE(Exists(path));
}

// Emptying (while the engine's helpers die) keeps the directory and its marker, and only the
// top level's marker: a namesake deeper down or a longer name goes.
TEST(PrivateDirectoryTest, EmptyingKeepsOnlyTheDirectoryAndItsMarker) {
  ScopedTmpdir tmpdir;
  std::string error;
  auto dir = PrivateDirectory::Create(&error);
  ASSERT_TRUE(dir) << error;
  const std::vector<std::string> files = {"profile/.held", ".held2", ".hel", "config/x"};
  for (const std::string& name : files) std::ofstream(dir->Sub(name.c_str())) << "x";
  dir->Empty();
  EXPECT_TRUE(Exists(dir->Sub(".held")));
  for (const char* gone : {"profile", "config", "cache", "data", "run", ".held2", ".hel"}) {
    EXPECT_FALSE(Exists(dir->Sub(gone))) << gone;
  }
  const std::string path = dir->path();
  dir.reset();
  EXPECT_FALSE(Exists(path));
}

TEST(PrivateDirectoryTest, FallsBackToTmpWhenTmpdirIsTooDeepForTheEnginesSocket) {
  const std::string deep = "/tmp/" + std::string(80, 'd');
  mkdir(deep.c_str(), 0700);
  {
    ScopedTmpdir tmpdir(deep);
    std::string error;
    auto dir = PrivateDirectory::Create(&error);
    ASSERT_TRUE(dir) << error;
    EXPECT_EQ(dir->path().rfind("/tmp/quintar-", 0), 0u) << dir->path();
  }
  rmdir(deep.c_str());
}

TEST(PrivateDirectoryTest, AnUnusableTmpdirIsReported) {
  ScopedTmpdir tmpdir("/nonexistent-dir");
  std::string error;
  EXPECT_FALSE(PrivateDirectory::Create(&error));
  EXPECT_NE(error.find("/nonexistent-dir"), std::string::npos) << error;
}

// A shell's directory at |path|, made in a child process (under a TMPDIR of its own, then
// moved); the child keeps it and its lock until End, or, with |dies|, ends at once without
// removing it, as after a SIGKILL.
class ShellDirectory {
 public:
  ShellDirectory(const std::string& path, bool dies) {
    ScopedTmpdir own_root;
    int report[2], release[2];
    if (pipe(report) != 0 || pipe(release) != 0) return;
    shell_ = fork();
    if (shell_ == 0) {
      close(report[0]);
      close(release[1]);
      std::string error;
      std::unique_ptr<PrivateDirectory> dir = PrivateDirectory::Create(&error);
      const std::string made = dir ? dir->path() : std::string();
      (void)!write(report[1], made.data(), made.size());
      close(report[1]);
      char byte;
      if (!dies) (void)!read(release[0], &byte, 1);
      _exit(0);  // no destructor runs
    }
    close(report[1]);
    close(release[0]);
    release_fd_ = release[1];
    std::string made;
    char buffer[256];
    ssize_t n;
    while ((n = read(report[0], buffer, sizeof(buffer))) > 0) made.append(buffer, n);
    close(report[0]);
    if (dies) End();
    moved_ = !made.empty() && rename(made.c_str(), path.c_str()) == 0;
    if (moved_) std::ofstream(path + "/profile/Cookies") << "x";
  }
  ~ShellDirectory() { End(); }

  bool made() const { return moved_; }
  void End() {
    if (release_fd_ >= 0) close(release_fd_);
    release_fd_ = -1;
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    shell_ = 0;
  }

 private:
  pid_t shell_ = 0;
  int release_fd_ = -1;
  bool moved_ = false;
};

// At start-up, the directories of shells that no longer run go; nothing else is touched.
TEST(PrivateDirectoryTest, StartingRemovesOnlyTheDirectoriesOfShellsThatNoLongerRun) {
  ScopedTmpdir outside;
  ScopedTmpdir root;  // TMPDIR from here on
  const std::string target = outside.path() + "/quintar-targ01";
  const bool root_user = geteuid() == 0;
  const struct {
    const char* what;
    const char* name;
    bool removed;
    bool dies;
    void (*alter)(const std::string& path);
  } cases[] = {
      {"a dead shell's", "quintar-dead01", true, true, nullptr},
      {"a running shell's", "quintar-live01", false, false, nullptr},
      {"one of another mode", "quintar-mode01", false, true,
       [](const std::string& path) { chmod(path.c_str(), 0750); }},
      {"one of another owner", "quintar-user01", !root_user, true,
       [](const std::string& path) { (void)!chown(path.c_str(), 65534, 65534); }},
      {"one with a longer name", "quintar-dead0123", false, true, nullptr},
      {"one with another name", "quintarXdead02", false, true, nullptr},
  };
  std::vector<std::unique_ptr<ShellDirectory>> shells;
  for (const auto& c : cases) {
    const std::string path = root.path() + "/" + c.name;
    shells.push_back(std::make_unique<ShellDirectory>(path, c.dies));
    ASSERT_TRUE(shells.back()->made()) << c.what;
    if (c.alter) c.alter(path);
  }
  // Made by hand, or by a shell that has not taken its lock yet.
  const std::string by_hand = root.path() + "/quintar-hand01";
  ASSERT_EQ(mkdir(by_hand.c_str(), 0700), 0);
  std::ofstream(by_hand + "/notes") << "x";
  // A link to a dead shell's directory elsewhere: neither the link nor its target goes.
  ShellDirectory linked(target, /*dies=*/true);
  ASSERT_TRUE(linked.made());
  const std::string link = root.path() + "/quintar-link01";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string file = root.path() + "/quintar-file01";
  std::ofstream(file) << "x";

  std::string error;
  std::unique_ptr<PrivateDirectory> fresh = PrivateDirectory::Create(&error);
  ASSERT_TRUE(fresh) << error;

  for (const auto& c : cases) {
    EXPECT_EQ(Exists(root.path() + "/" + c.name), !c.removed) << c.what;
  }
  EXPECT_TRUE(Exists(by_hand + "/notes")) << "a directory made by hand";
  EXPECT_TRUE(Exists(link)) << "a symbolic link";
  EXPECT_TRUE(Exists(target + "/profile/Cookies")) << "the target of a symbolic link";
  EXPECT_TRUE(Exists(file)) << "a file with our name";
}

}  // namespace
}  // namespace cefrt
