// Message transport over the two ends of a DevTools pipe in its binary mode: each message is
// one CBOR envelope (tag 24 and a byte string with the message's length), with nothing between.
#ifndef CEF_DEVTOOLS_TRANSPORT_H_
#define CEF_DEVTOOLS_TRANSPORT_H_

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "cef/common/thread_annotations.h"

namespace cefrt::devtools {

// How far the transport trusts the engine: what it holds of one message, and how long it waits.
struct TransportLimits {
  // The largest message held whole, its envelope included. The runtime asks for no screenshots,
  // bodies or sources; its largest messages carry a few URLs (Chromium caps one at 2 MiB) and
  // headers (at most 256 KiB), so 16 MiB leaves a wide margin. A page can still exceed it on
  // its own: a POST body appears twice in a paused request, a console message in full once the
  // Runtime domain is on. Such a message is cut, not held (see OversizedMessage).
  size_t max_message_bytes = 16u << 20;
  // The longest one Send may wait for the engine to take its message, in all.
  std::chrono::milliseconds write_deadline{10000};
  // What is kept of a message over the bound: its first bytes (at most the bound), which hold
  // a paused request's url, method and headers (they come before its body), and its last ones,
  // which hold the fields after the body (frame, resource type, session).
  size_t oversized_head_bytes = 3u << 20;
  size_t oversized_tail_bytes = 4u << 10;
};

// What the transport kept of a message over the bound; the bytes between were read and dropped.
struct OversizedMessage {
  std::string head;        // Its first bytes.
  std::string tail;        // Its last bytes, none of them also in `head`.
  size_t total_bytes = 0;  // Its whole size, as its envelope gives it.
};

// Owns two open descriptors: `read_fd` (the peer writes to it) and `write_fd`
// (the peer reads from it). They may be pipes or sockets, or the same socket
// twice. Both are made non-blocking and close-on-exec, so that a child spawned
// later does not inherit them and keep the pipe open.
//
// Threads: one reader thread, started by Start(), delivers every message and
// then the close notice. Send() and Close() may be called from any thread.
// The destructor must not run on the reader thread.
//
// Memory stays bounded whatever the engine sends: a message over the bound is
// handed over cut (OversizedMessage), and reading goes on after its end. It
// fails closed where it cannot go on: bytes that are no envelope (the next
// message's start is then unknown), or a Send the engine does not take within
// the deadline, are said once on stderr and stop the transport as Close() does
// (the reader then reports the close).
class Transport {
 public:
  using MessageCallback = std::function<void(std::string message)>;
  using ClosedCallback = std::function<void()>;
  using OversizedCallback = std::function<void(OversizedMessage message)>;

  Transport(int read_fd, int write_fd, TransportLimits limits = TransportLimits());
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Starts the reader thread. `on_message` gets each complete non-empty
  // message (its envelope included), in order; `on_oversized` gets, in the same
  // order, what is kept of each one over the bound (without it, such a message
  // is dropped with a line on stderr). `on_closed` runs once, last, when
  // reading stops: at EOF, on a read error, or after Close(). Returns false if
  // already started or closed.
  bool Start(MessageCallback on_message, ClosedCallback on_closed,
             OversizedCallback on_oversized = {});

  // Writes `message` (one whole envelope), never interleaved with another
  // Send. Waits while the peer is not reading, until Close() or the write
  // deadline, which closes the transport. Returns false once the pipe is
  // broken or closed. SIGPIPE is never raised: sockets use MSG_NOSIGNAL, pipes
  // block the signal in the calling thread for the write.
  bool Send(std::string_view message);

  // Stops the reader and joins it, then closes the descriptors. No message is
  // delivered after Close returns. Called on the reader thread (from a
  // callback), it only asks the reader to stop after the current callback;
  // the destructor joins it later.
  void Close();

  // The largest the read buffer has been, in bytes: at most the bound plus one read.
  size_t peak_buffer_bytes() const { return peak_buffer_bytes_.load(std::memory_order_relaxed); }

  bool OnReaderThread() const {
    return reader_id_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

 private:
  void ReadLoop();
  void DeliverOversized(OversizedMessage message);
  bool WriteAll(std::string_view message);
  bool WaitForRoom(std::chrono::steady_clock::time_point deadline);
  // Stops reading and wakes a waiting Send; the reader then reports the close.
  void RequestStop();

  int read_fd_;
  int write_fd_;
  int wake_fd_;  // eventfd, signalled once by RequestStop(); stays readable.
  const TransportLimits limits_;
  bool write_is_socket_ = false;

  std::atomic<bool> stopping_{false};
  std::atomic<std::thread::id> reader_id_{};
  std::atomic<size_t> peak_buffer_bytes_{0};

  Mutex lifecycle_mu_;  // Start/Close/join.
  bool started_ GUARDED_BY(lifecycle_mu_) = false;
  std::thread reader_ GUARDED_BY(lifecycle_mu_);
  MessageCallback on_message_;
  ClosedCallback on_closed_;
  OversizedCallback on_oversized_;

  Mutex send_mu_;  // One writer at a time; guards the fds' lifetime.
  bool fds_closed_ GUARDED_BY(send_mu_) = false;
  bool broken_ GUARDED_BY(send_mu_) = false;
};

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_TRANSPORT_H_
