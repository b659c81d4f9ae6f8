// Removing a directory tree with raw system calls and stack buffers only: async-signal-safe,
// so the guardian (a child forked from a threaded process) and the FATAL path can use it.
#ifndef CEF_ENGINE_TREE_REMOVAL_H_
#define CEF_ENGINE_TREE_REMOVAL_H_

namespace cefrt {

// Removes everything below the directory open as |dir_fd|. Follows no symbolic link and
// does not leave the directory's file system; keeps going past what it cannot remove. An entry
// of the directory itself named |keep| stays.
void RemoveTreeBelow(int dir_fd, const char* keep = nullptr);

// Removes the directory |path| with everything in it, if |path| is still the directory open
// as |dir_fd| (same device and inode, not a symbolic link). False when it was not removed.
bool RemoveDirectoryTree(const char* path, int dir_fd);

}  // namespace cefrt

#endif  // CEF_ENGINE_TREE_REMOVAL_H_
