#include "cef/engine/private_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace cefrt {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& value) {
    const char* old = getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(PrivateDirectoryTest, IsPrivateAndRemovedWithEverythingInIt) {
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

}  // namespace
}  // namespace cefrt
