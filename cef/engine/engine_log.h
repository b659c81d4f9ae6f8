// The engine's own output (its stdout and stderr, and its helpers'), read on a thread of its
// own so that the engine never waits on a full pipe: only the last few KiB are kept, for the
// start failure to show when the engine dies before it answers.
#ifndef CEF_ENGINE_ENGINE_LOG_H_
#define CEF_ENGINE_ENGINE_LOG_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "cef/common/cond_var.h"

namespace cefrt {

class EngineLog {
 public:
  // Reads |read_fd| (taken) until end of file, when every process holding the other end is
  // gone, or until destruction.
  explicit EngineLog(int read_fd, size_t kept_bytes = 8192);
  ~EngineLog();
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;

  // Waits up to |timeout| for the end of the output; true once it has come. Any thread.
  bool WaitForEnd(std::chrono::milliseconds timeout);
  // The last lines read, at most |max_lines|, each made fit for stderr and indented, joined
  // by '\n'; "" when the engine said nothing. Any thread.
  std::string Tail(size_t max_lines = 20) const;

 private:
  void Read();  // the reader thread
  void Keep(const char* data, size_t size);

  const int fd_;
  const size_t kept_bytes_;
  int stop_[2] = {-1, -1};  // written at destruction: the reader stops
  mutable Mutex mu_;
  CondVar ended_cv_;
  std::string kept_ GUARDED_BY(mu_);  // the last bytes read, at most twice kept_bytes_
  bool ended_ GUARDED_BY(mu_) = false;
  std::thread reader_;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_LOG_H_
