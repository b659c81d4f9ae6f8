// The engine's side of a DevTools pipe, for the fuzz targets that read one.
#ifndef TESTS_FUZZ_ENGINE_PIPE_H_
#define TESTS_FUZZ_ENGINE_PIPE_H_

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace fuzz {

// A pipe to the reader and a sink for what it writes back. The reader takes |read_fd| and
// |sink_fd|; the pipe holds 64 KiB, more than any input, so Feed never blocks.
struct EnginePipe {
  int read_fd = -1;
  int write_fd = -1;
  int sink_fd = -1;

  bool Open() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    read_fd = fds[0];
    write_fd = fds[1];
    sink_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return true;
  }

  // Writes |bytes| in pieces of up to |max_piece| bytes that the bytes themselves size, so that
  // messages straddle reads, then closes the engine's end.
  void FeedAndClose(std::string_view bytes, size_t max_piece) {
    size_t at = 0;
    while (at < bytes.size()) {
      const size_t piece = std::min<size_t>(bytes.size() - at,
                                            1 + static_cast<unsigned char>(bytes[at]) % max_piece);
      if (write(write_fd, bytes.data() + at, piece) != static_cast<ssize_t>(piece)) break;
      at += piece;
    }
    close(write_fd);
    write_fd = -1;
  }
};

}  // namespace fuzz

#endif  // TESTS_FUZZ_ENGINE_PIPE_H_
