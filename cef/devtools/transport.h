// NUL-framed message transport over the two ends of a DevTools pipe.
#ifndef CEF_DEVTOOLS_TRANSPORT_H_
#define CEF_DEVTOOLS_TRANSPORT_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace cefrt::devtools {

// Owns two open descriptors: `read_fd` (the peer writes to it) and `write_fd`
// (the peer reads from it). They may be pipes or sockets, or the same socket
// twice. Both are made non-blocking and close-on-exec, so that a child spawned
// later does not inherit them and keep the pipe open.
//
// Threads: one reader thread, started by Start(), delivers every message and
// then the close notice. Send() and Close() may be called from any thread.
// The destructor must not run on the reader thread.
class Transport {
 public:
  using MessageCallback = std::function<void(std::string message)>;
  using ClosedCallback = std::function<void()>;

  Transport(int read_fd, int write_fd);
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Starts the reader thread. `on_message` gets each complete non-empty
  // message (without its NUL), in order. `on_closed` runs once, last, when
  // reading stops: at EOF, on a read error, or after Close(). Returns false if
  // already started or closed.
  bool Start(MessageCallback on_message, ClosedCallback on_closed);

  // Writes `message` and one NUL, whole and never interleaved with another
  // Send. Blocks while the peer is not reading, until Close(). Returns false
  // once the pipe is broken or closed. SIGPIPE is never raised: sockets use
  // MSG_NOSIGNAL, pipes block the signal in the calling thread for the write.
  bool Send(std::string_view message);

  // Stops the reader and joins it, then closes the descriptors. No message is
  // delivered after Close returns. Called on the reader thread (from a
  // callback), it only asks the reader to stop after the current callback;
  // the destructor joins it later.
  void Close();

  bool OnReaderThread() const {
    return reader_id_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

 private:
  void ReadLoop();
  bool WriteAll(std::string_view message);

  int read_fd_;
  int write_fd_;
  int wake_fd_;  // eventfd, signalled once by Close(); stays readable.
  bool write_is_socket_ = false;

  std::atomic<bool> stopping_{false};
  std::atomic<std::thread::id> reader_id_{};

  std::mutex lifecycle_mu_;  // Start/Close/join.
  bool started_ = false;
  std::thread reader_;
  MessageCallback on_message_;
  ClosedCallback on_closed_;

  std::mutex send_mu_;  // One writer at a time; guards the fds' lifetime.
  bool fds_closed_ = false;
  bool broken_ = false;
};

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_TRANSPORT_H_
