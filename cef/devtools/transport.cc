#include "cef/devtools/transport.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cef/common/complain.h"

namespace cefrt::devtools {
namespace {

constexpr size_t kInitialBuffer = 64 * 1024;
constexpr size_t kMinRead = 16 * 1024;
constexpr size_t kShrinkAbove = 4 * kInitialBuffer;
constexpr int64_t kMaxPollMs = 60 * 1000;  // One wait of a Send; it waits again up to its deadline.

std::string DescribeBytes(size_t bytes) {
  constexpr size_t kMiB = 1u << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string DescribeDuration(std::chrono::milliseconds duration) {
  if (duration.count() >= 1000 && duration.count() % 1000 == 0) {
    return std::to_string(duration.count() / 1000) + " s";
  }
  return std::to_string(duration.count()) + " ms";
}

void PrepareFd(int fd) {
  if (fd < 0) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int fd_flags = fcntl(fd, F_GETFD);
  if (fd_flags >= 0) fcntl(fd, F_SETFD, fd_flags | FD_CLOEXEC);
}

bool IsSocket(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A write to a pipe whose reader is gone raises SIGPIPE in the writing
// thread. Blocking it there turns that into a plain EPIPE; a SIGPIPE that
// our write left pending is then taken back so it never fires later.
class ScopedSigpipeBlock {
 public:
  ScopedSigpipeBlock() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~ScopedSigpipeBlock() {
    if (got_epipe_ && !was_pending_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  void NoteEpipe() { got_epipe_ = true; }

 private:
  sigset_t pipe_set_;
  sigset_t old_mask_;
  bool was_pending_ = false;
  bool got_epipe_ = false;
};

// Keeps in `tail` the last `keep` bytes of what it held followed by `bytes`.
void KeepLast(std::string& tail, const char* bytes, size_t size, size_t keep) {
  if (size >= keep) {
    tail.assign(bytes + size - keep, keep);
    return;
  }
  tail.append(bytes, size);
  if (tail.size() > keep) tail.erase(0, tail.size() - keep);
}

// Growable byte buffer: [begin, end) holds unread bytes. It never grows past `max_capacity`,
// which leaves room for one message at the limit.
struct ReadBuffer {
  ReadBuffer(size_t max_message, std::atomic<size_t>& peak)
      : max_capacity(max_message + kMinRead), peak(peak) {
    peak.store(capacity, std::memory_order_relaxed);
  }

  const size_t max_capacity;
  std::atomic<size_t>& peak;
  std::unique_ptr<char[]> data{new char[kInitialBuffer]};
  size_t capacity = kInitialBuffer;
  size_t begin = 0;
  size_t end = 0;

  size_t unread() const { return end - begin; }
  const unsigned char* bytes() const {
    return reinterpret_cast<const unsigned char*>(data.get() + begin);
  }

  // Makes room for at least kMinRead bytes after `end`, moving only the
  // unfinished message; doubling keeps a large message linear. The caller
  // keeps the unfinished message within the limit, so the room is there.
  void Reserve() {
    if (capacity - end >= kMinRead) return;
    size_t live = end - begin;
    if (begin > 0 && capacity - live >= kMinRead) {
      std::memmove(data.get(), data.get() + begin, live);
    } else {
      size_t new_capacity = std::min(std::max(capacity * 2, live + kMinRead), max_capacity);
      std::unique_ptr<char[]> bigger(new char[new_capacity]);
      std::memcpy(bigger.get(), data.get() + begin, live);
      data = std::move(bigger);
      capacity = new_capacity;
      if (capacity > peak.load(std::memory_order_relaxed)) {
        peak.store(capacity, std::memory_order_relaxed);
      }
    }
    end = live;
    begin = 0;
  }

  void ResetIfEmpty() {
    if (begin != end) return;
    begin = end = 0;
    if (capacity > kShrinkAbove) {
      data.reset(new char[kInitialBuffer]);
      capacity = kInitialBuffer;
    }
  }

  std::string Take(size_t bytes) {
    std::string taken(data.get() + begin, bytes);
    begin += bytes;
    return taken;
  }

  // Drops the cut message's unread bytes up to its end, keeping its last `tail_bytes`. True once
  // its end is passed.
  bool Skip(OversizedMessage& cut, uint64_t& left, size_t tail_bytes) {
    const size_t part = static_cast<size_t>(std::min<uint64_t>(left, unread()));
    KeepLast(cut.tail, data.get() + begin, part, tail_bytes);
    begin += part;
    left -= part;
    return left == 0;
  }
};

// The frame of one message: tag 24 and the head of a byte string of definite length, as the
// engine wraps each message (an embedded CBOR data item).
enum class FrameHead { kNeedMore, kBad, kOk };

FrameHead ReadFrameHead(const unsigned char* bytes, size_t size, size_t* head_bytes,
                        uint64_t* body_bytes) {
  if (size < 3) return size == 0 || bytes[0] == 0xd8 ? FrameHead::kNeedMore : FrameHead::kBad;
  if (bytes[0] != 0xd8 || bytes[1] != 0x18 || bytes[2] < 0x40 || bytes[2] > 0x5b) {
    return FrameHead::kBad;
  }
  const size_t length_bytes = bytes[2] < 0x58 ? 0 : size_t{1} << (bytes[2] - 0x58);
  if (size < 3 + length_bytes) return FrameHead::kNeedMore;
  uint64_t length = bytes[2] < 0x58 ? bytes[2] - 0x40 : 0;
  for (size_t i = 0; i < length_bytes; ++i) length = (length << 8) | bytes[3 + i];
  *head_bytes = 3 + length_bytes;
  *body_bytes = length;
  return FrameHead::kOk;
}

}  // namespace

Transport::Transport(int read_fd, int write_fd, TransportLimits limits)
    : read_fd_(read_fd), write_fd_(write_fd), limits_(limits) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    throw std::system_error(errno, std::generic_category(), "devtools: eventfd");
  }
  PrepareFd(read_fd_);
  if (write_fd_ != read_fd_) PrepareFd(write_fd_);
  write_is_socket_ = IsSocket(write_fd_);
}

Transport::~Transport() {
  if (OnReaderThread()) {
    Complain("devtools: Transport destroyed on its own reader thread");
    std::abort();
  }
  Close();
  close(wake_fd_);
}

bool Transport::Start(MessageCallback on_message, ClosedCallback on_closed,
                      OversizedCallback on_oversized) {
  if (OnReaderThread()) return false;
  MutexLock lock(lifecycle_mu_);
  if (started_ || stopping_.load(std::memory_order_acquire)) return false;
  started_ = true;
  on_message_ = std::move(on_message);
  on_closed_ = std::move(on_closed);
  on_oversized_ = std::move(on_oversized);
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

void Transport::RequestStop() {
  if (!stopping_.exchange(true, std::memory_order_acq_rel)) {
    const uint64_t one = 1;
    // Wakes both the reader's poll and a Send waiting for room.
    ssize_t ignored = write(wake_fd_, &one, sizeof(one));
    (void)ignored;
  }
}

void Transport::Close() {
  RequestStop();
  if (OnReaderThread()) return;
  {
    MutexLock lock(lifecycle_mu_);
    if (reader_.joinable()) reader_.join();
  }
  MutexLock lock(send_mu_);
  if (fds_closed_) return;
  fds_closed_ = true;
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0 && write_fd_ != read_fd_) close(write_fd_);
}

// Reader thread.
void Transport::DeliverOversized(OversizedMessage message) {
  if (on_oversized_) return on_oversized_(std::move(message));
  Complain("devtools: dropped a message of " + std::to_string(message.total_bytes) +
           " bytes from the engine, over the bound of " + DescribeBytes(limits_.max_message_bytes));
}

void Transport::ReadLoop() {
  reader_id_.store(std::this_thread::get_id(), std::memory_order_release);
  ReadBuffer buf(limits_.max_message_bytes, peak_buffer_bytes_);
  const size_t head_bytes = std::min(limits_.oversized_head_bytes, limits_.max_message_bytes);
  // The message over the bound being read past, once its head is taken, and its bytes still to
  // come.
  std::optional<OversizedMessage> cut;
  uint64_t cut_left = 0;
  bool eof = false;
  pollfd fds[2] = {{read_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  while (read_fd_ >= 0 && !stopping_.load(std::memory_order_acquire)) {
    int ready = poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Complain(std::string("devtools: poll failed: ") + std::strerror(errno));
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[0].revents == 0) continue;

    buf.Reserve();
    ssize_t n = read(read_fd_, buf.data.get() + buf.end, buf.capacity - buf.end);
    if (n == 0) {
      eof = true;
      break;
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      Complain(std::string("devtools: read failed: ") + std::strerror(errno));
      break;
    }
    buf.end += static_cast<size_t>(n);

    while (!stopping_.load(std::memory_order_acquire)) {
      if (cut) {
        if (!buf.Skip(*cut, cut_left, limits_.oversized_tail_bytes)) break;
        DeliverOversized(std::move(*cut));
        cut.reset();
        continue;
      }
      size_t frame_head = 0;
      uint64_t body = 0;
      const FrameHead read = ReadFrameHead(buf.bytes(), buf.unread(), &frame_head, &body);
      if (read == FrameHead::kNeedMore) break;
      if (read == FrameHead::kBad) {
        // Without a frame there is no telling where the next message starts.
        Complain("devtools: the engine wrote a message that is not framed as CBOR (" +
                 PrintableExcerpt(std::string(reinterpret_cast<const char*>(buf.bytes()),
                                              std::min<size_t>(buf.unread(), 16))) +
                 "); closing the connection to the engine");
        RequestStop();
        break;
      }
      // Over the bound: its head is kept, the rest read past.
      if (frame_head > limits_.max_message_bytes || body > limits_.max_message_bytes - frame_head) {
        if (buf.unread() < head_bytes) break;
        cut.emplace();
        cut->head = buf.Take(head_bytes);
        cut->total_bytes = frame_head + body;
        cut_left = cut->total_bytes - head_bytes;
        continue;
      }
      const size_t frame = frame_head + static_cast<size_t>(body);
      if (buf.unread() < frame) break;
      std::string message = buf.Take(frame);
      // Empty frames carry nothing; skipping them keeps noise out of the layer above.
      if (body > 0) on_message_(std::move(message));
    }
    buf.ResetIfEmpty();
  }
  const uint64_t unfinished = buf.unread() + (cut ? cut->total_bytes - cut_left : 0);
  if (eof && unfinished > 0) {
    Complain("devtools: dropped " + std::to_string(unfinished) +
             " bytes of an unfinished message at end of pipe");
  }
  if (on_closed_) on_closed_();
  // Thread ids are reused once a thread ends; forget ours first.
  reader_id_.store(std::thread::id(), std::memory_order_release);
}

bool Transport::Send(std::string_view message) {
  MutexLock lock(send_mu_);
  if (fds_closed_ || broken_ || write_fd_ < 0 || stopping_.load(std::memory_order_acquire)) {
    return false;
  }
  if (!WriteAll(message)) {
    broken_ = true;
    return false;
  }
  return true;
}

// Caller holds send_mu_. False when the transport stops meanwhile, or when the
// deadline passes first: then the engine has stopped reading, and a message
// may be half written, so the transport stops for good.
bool Transport::WaitForRoom(std::chrono::steady_clock::time_point deadline) {
  while (true) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{write_fd_, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), kMaxPollMs)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents != 0) return false;  // Close() while the peer is not reading.
    if (ready > 0) return true;
  }
  Complain("devtools: the engine stopped reading: a message could not be written within " +
           DescribeDuration(limits_.write_deadline) + "; closing the connection to the engine");
  RequestStop();
  return false;
}

// Caller holds send_mu_.
bool Transport::WriteAll(std::string_view message) {
  iovec iov[1] = {{const_cast<char*>(message.data()), message.size()}};
  iovec* cur = iov;
  int count = 1;
  std::optional<ScopedSigpipeBlock> sigpipe_block;
  if (!write_is_socket_) sigpipe_block.emplace();
  const auto deadline = std::chrono::steady_clock::now() + limits_.write_deadline;

  while (true) {
    while (count > 0 && cur->iov_len == 0) {
      ++cur;
      --count;
    }
    if (count == 0) return true;

    ssize_t n;
    if (write_is_socket_) {
      msghdr header{};
      header.msg_iov = cur;
      header.msg_iovlen = static_cast<size_t>(count);
      n = sendmsg(write_fd_, &header, MSG_NOSIGNAL);
    } else {
      n = writev(write_fd_, cur, count);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!WaitForRoom(deadline)) return false;
        continue;
      }
      if (errno == EPIPE && sigpipe_block) sigpipe_block->NoteEpipe();
      return false;
    }
    size_t written = static_cast<size_t>(n);
    while (written > 0) {
      if (written >= cur->iov_len) {
        written -= cur->iov_len;
        cur->iov_len = 0;
      } else {
        cur->iov_base = static_cast<char*>(cur->iov_base) + written;
        cur->iov_len -= written;
        written = 0;
      }
      if (cur->iov_len == 0 && count > 1) {
        ++cur;
        --count;
      }
    }
  }
}

}  // namespace cefrt::devtools
