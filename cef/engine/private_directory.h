// The engine's private temporary directory: its profile, HOME, XDG and TMPDIR.
#ifndef CEF_ENGINE_PRIVATE_DIRECTORY_H_
#define CEF_ENGINE_PRIVATE_DIRECTORY_H_

#include <memory>
#include <string>

namespace cefrt {

// Created with mode 0700 under $TMPDIR (or /tmp when that path is too long for the engine) as
// "quintar-XXXXXX"; removed with everything in it by Remove or the destructor.
//
// For its whole life the directory is held by a lock (flock) on the directory itself, and it
// carries a marker that says so. A lock is let go only when every process holding it has
// ended, so a marked directory whose lock is free belongs to a shell that no longer runs:
// Create removes such directories first. Unmarked ones (a shell making its directory right
// now, or one from before the lock) are never touched.
class PrivateDirectory {
 public:
  // Returns null and sets *error when the directory cannot be made.
  static std::unique_ptr<PrivateDirectory> Create(std::string* error);
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // Removes the directories under |root| of shells that no longer run: only ours by name,
  // owner, mode and marker, never one whose lock is held, never through a symbolic link.
  static void RemoveStale(const std::string& root);
  // The folder the directory is made in.
  static std::string Root();

  const std::string& path() const { return path_; }
  // A path inside the directory.
  std::string Sub(const char* name) const { return path_ + "/" + name; }
  // The locked descriptor of the directory; a process that inherits it holds the lock too.
  int fd() const { return fd_; }

  // Removes the tree; safe to call more than once and from a signal-handling thread.
  void Remove();
  // Removes what is inside but the marker, the directory staying: passes while the engine
  // shuts down, so that Remove, once nothing of it runs, has little left to do.
  void Empty();

 private:
  PrivateDirectory(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_;
  bool removed_ = false;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_PRIVATE_DIRECTORY_H_
