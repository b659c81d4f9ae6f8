// The engine's private temporary directory: its profile, HOME, XDG and TMPDIR.
#ifndef CEF_ENGINE_PRIVATE_DIRECTORY_H_
#define CEF_ENGINE_PRIVATE_DIRECTORY_H_

#include <memory>
#include <string>

namespace cefrt {

// Created with mode 0700 under $TMPDIR (or /tmp when that path is too long for the engine); removed
// with everything in it by Remove or the destructor.
class PrivateDirectory {
 public:
  // Returns null and sets *error when the directory cannot be made.
  static std::unique_ptr<PrivateDirectory> Create(std::string* error);
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the directory.
  std::string Sub(const char* name) const { return path_ + "/" + name; }

  // Removes the tree; safe to call more than once and from a signal-handling thread.
  void Remove();

 private:
  explicit PrivateDirectory(std::string path) : path_(std::move(path)) {}

  std::string path_;
  bool removed_ = false;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_PRIVATE_DIRECTORY_H_
