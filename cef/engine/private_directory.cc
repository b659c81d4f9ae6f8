#include "cef/engine/private_directory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "cef/engine/tree_removal.h"

namespace cefrt {

namespace {

constexpr char kPrefix[] = "quintar-";
constexpr char kPattern[] = "quintar-XXXXXX";
// Made only once the lock is held: its presence says "judge me by my lock".
constexpr char kMarker[] = ".held";
// The engine puts a Unix socket under its TMPDIR (this directory), as
// "/org.chromium.Chromium.XXXXXX/SingletonSocket"; socket paths have at most 107 bytes.
constexpr size_t kSocketSuffix = 46;
constexpr size_t kMaxSocketPath = 107;

bool IsOurName(const char* name) {
  const size_t prefix = sizeof(kPrefix) - 1;
  if (strncmp(name, kPrefix, prefix) != 0 || strlen(name) != sizeof(kPattern) - 1) return false;
  for (const char* c = name + prefix; *c; ++c) {
    const bool alnum =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// A directory we made: ours by owner and mode, and not a symbolic link.
bool LooksOurs(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

bool HasMarker(int dir_fd) {
  struct stat st;
  return fstatat(dir_fd, kMarker, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Removes |name| under |root| if it is a marked directory of ours whose lock is free.
void RemoveIfStale(int root_fd, const std::string& root, const char* name) {
  struct stat named;
  if (fstatat(root_fd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !LooksOurs(named)) return;
  const int fd = openat(root_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held;
  const bool same =
      fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  if (same && HasMarker(fd) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    RemoveDirectoryTree((root + "/" + name).c_str(), fd);
  }
  close(fd);  // lets go of the lock, if we took it
}

}  // namespace

std::string PrivateDirectory::Root() {
  const char* tmp = getenv("TMPDIR");
  std::string root = (tmp && *tmp) ? tmp : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.size() + sizeof(kPattern) + kSocketSuffix > kMaxSocketPath) root = "/tmp";
  return root;
}

void PrivateDirectory::RemoveStale(const std::string& root) {
  const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) return;
  DIR* dir = fdopendir(dup(root_fd));
  if (dir) {
    std::vector<std::string> names;
    while (const struct dirent* entry = readdir(dir)) {
      if (IsOurName(entry->d_name)) names.push_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) RemoveIfStale(root_fd, root, name.c_str());
  }
  close(root_fd);
}

std::unique_ptr<PrivateDirectory> PrivateDirectory::Create(std::string* error) {
  const std::string root = Root();
  RemoveStale(root);
  std::string pattern = root + "/" + kPattern;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the directory with mode 0700.
  if (!mkdtemp(buffer.data())) {
    *error = "cannot create a private directory under " + root + ": " + strerror(errno) +
             "; check TMPDIR";
    return nullptr;
  }
  const int fd = open(buffer.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot open ") + buffer.data() + ": " + strerror(errno);
    rmdir(buffer.data());
    return nullptr;
  }
  std::unique_ptr<PrivateDirectory> dir(new PrivateDirectory(buffer.data(), fd));
  // Blocks only while another shell's clean-up looks at this directory.
  if (flock(fd, LOCK_EX) != 0) {
    *error = "cannot lock " + dir->path() + ": " + strerror(errno);
    return nullptr;  // the destructor removes what was made
  }
  const int marker =
      openat(fd, kMarker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (marker < 0) {
    *error = "cannot create " + dir->Sub(kMarker) + ": " + strerror(errno);
    return nullptr;
  }
  close(marker);
  for (const char* sub : {"profile", "config", "cache", "data", "run"}) {
    if (mkdir(dir->Sub(sub).c_str(), 0700) != 0) {
      *error = "cannot create " + dir->Sub(sub) + ": " + strerror(errno);
      return nullptr;
    }
  }
  return dir;
}

PrivateDirectory::~PrivateDirectory() {
  Remove();
  close(fd_);  // the lock goes with the last holder
}

void PrivateDirectory::Empty() {
  if (!removed_) RemoveTreeBelow(fd_, kMarker);
}

void PrivateDirectory::Remove() {
  if (removed_) return;
  removed_ = true;
  RemoveDirectoryTree(path_.c_str(), fd_);
}

}  // namespace cefrt
