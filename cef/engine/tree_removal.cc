#include "cef/engine/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace cefrt {

namespace {

// The kernel's record for getdents64.
struct DirectoryEntry {
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// A profile is a dozen levels deep; a deeper tree is not ours.
constexpr int kMaxDepth = 64;
// Removing entries while reading a directory may skip some: read it again until a pass
// removes nothing.
constexpr int kMaxPasses = 8;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool IsDirectory(int dir_fd, const char* name, unsigned char type) {
  if (type != DT_UNKNOWN) return type == DT_DIR;
  struct stat st;
  return fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

void RemoveBelow(int dir_fd, dev_t device, int depth, const char* keep = nullptr);

bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

bool RemoveEntry(int dir_fd, const char* name, unsigned char type, dev_t device, int depth) {
  if (!IsDirectory(dir_fd, name, type)) return unlinkat(dir_fd, name, 0) == 0;
  if (depth >= kMaxDepth) return false;
  const int sub = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return false;
  struct stat st;
  // A mount point inside is left alone (and so is the directory holding it).
  if (fstat(sub, &st) == 0 && st.st_dev == device) RemoveBelow(sub, device, depth + 1);
  close(sub);
  return unlinkat(dir_fd, name, AT_REMOVEDIR) == 0;
}

// One read of the directory; returns how many entries went.
int RemovePass(int dir_fd, dev_t device, int depth, const char* keep) {
  if (lseek(dir_fd, 0, SEEK_SET) != 0) return 0;
  alignas(8) char buffer[2048];
  int removed = 0;
  for (;;) {
    const long n = syscall(SYS_getdents64, dir_fd, buffer, sizeof(buffer));
    if (n <= 0) return removed;
    for (long pos = 0; pos < n;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + pos);
      pos += entry->length;
      if (IsDotOrDotDot(entry->name) || (keep && SameName(entry->name, keep))) continue;
      if (RemoveEntry(dir_fd, entry->name, entry->type, device, depth)) ++removed;
    }
  }
}

void RemoveBelow(int dir_fd, dev_t device, int depth, const char* keep) {
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    if (RemovePass(dir_fd, device, depth, keep) == 0) return;
  }
}

}  // namespace

void RemoveTreeBelow(int dir_fd, const char* keep) {
  struct stat st;
  if (fstat(dir_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return;
  RemoveBelow(dir_fd, st.st_dev, 0, keep);
}

bool RemoveDirectoryTree(const char* path, int dir_fd) {
  struct stat held, named;
  if (fstat(dir_fd, &held) != 0 || fstatat(AT_FDCWD, path, &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (!S_ISDIR(named.st_mode) || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
    return false;
  }
  RemoveBelow(dir_fd, held.st_dev, 0);
  return unlinkat(AT_FDCWD, path, AT_REMOVEDIR) == 0;
}

}  // namespace cefrt
