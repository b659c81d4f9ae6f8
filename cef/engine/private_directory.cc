#include "cef/engine/private_directory.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace cefrt {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // Keep going on errors: remove as much as possible.
  ::remove(path);
  return 0;
}

constexpr char kName[] = "/quintar-XXXXXX";
// The engine puts a Unix socket under its TMPDIR (this directory), as
// "/org.chromium.Chromium.XXXXXX/SingletonSocket"; socket paths have at most 107 bytes.
constexpr size_t kSocketSuffix = 46;
constexpr size_t kMaxSocketPath = 107;

// $TMPDIR when the engine's socket fits below it, else /tmp.
std::string TempRoot() {
  const char* tmp = getenv("TMPDIR");
  std::string root = (tmp && *tmp) ? tmp : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.size() + sizeof(kName) - 1 + kSocketSuffix > kMaxSocketPath) root = "/tmp";
  return root;
}

}  // namespace

std::unique_ptr<PrivateDirectory> PrivateDirectory::Create(std::string* error) {
  std::string pattern = TempRoot() + kName;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the directory with mode 0700.
  if (!mkdtemp(buffer.data())) {
    *error = "cannot create a private directory under " + TempRoot() + ": " + strerror(errno) +
             "; check TMPDIR";
    return nullptr;
  }
  std::unique_ptr<PrivateDirectory> dir(new PrivateDirectory(buffer.data()));
  for (const char* sub : {"profile", "config", "cache", "data", "run"}) {
    if (mkdir(dir->Sub(sub).c_str(), 0700) != 0) {
      *error = "cannot create " + dir->Sub(sub) + ": " + strerror(errno);
      return nullptr;  // the destructor removes what was made
    }
  }
  return dir;
}

PrivateDirectory::~PrivateDirectory() {
  Remove();
}

void PrivateDirectory::Remove() {
  if (removed_) return;
  removed_ = true;
  nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace cefrt
