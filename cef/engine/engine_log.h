// The engine's own output (its stdout and stderr, and its helpers'), read on a thread of its
// own so that the engine never waits on a full pipe: only the last few KiB are kept, for the
// start failure to show when the engine dies before it answers.
#ifndef CEF_ENGINE_ENGINE_LOG_H_
#define CEF_ENGINE_ENGINE_LOG_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "cef/common/cond_var.h"
#include "cef/common/thread_annotations.h"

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
  // What the reader and the log share. The reader is detached and holds it too, so a process
  // that ends without destroying the log (a signal's exit) leaves no thread unjoined.
  struct Shared {
    int fd = -1;
    int stop[2] = {-1, -1};  // written at destruction: the reader stops
    size_t kept_bytes = 0;
    Mutex mu;
    CondVar ended_cv;
    std::string kept GUARDED_BY(mu);  // the last bytes read, at most twice kept_bytes
    bool ended GUARDED_BY(mu) = false;
    ~Shared();
  };

  static void Read(const std::shared_ptr<Shared>& shared);  // the reader thread
  static void Keep(Shared& shared, const char* data, size_t size);

  std::shared_ptr<Shared> shared_;
};

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_LOG_H_
