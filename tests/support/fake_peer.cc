#include "tests/support/fake_peer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cefrt::devtools::testing {

PipeEnds MakePipeEnds(PipeKind kind) {
  PipeEnds ends;
  if (kind == PipeKind::kPipes) {
    int to_us[2];
    int to_peer[2];
    if (pipe2(to_us, O_CLOEXEC) != 0 || pipe2(to_peer, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    ends.ours_read = to_us[0];
    ends.peer_write = to_us[1];
    ends.peer_read = to_peer[0];
    ends.ours_write = to_peer[1];
  } else {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
    }
    ends.ours_read = sv[0];
    // Duplicates the socket so that the read and write ends are separate descriptors, as with
    // pipes. Each can then be closed without closing the other twice.
    ends.ours_write = fcntl(sv[0], F_DUPFD_CLOEXEC, 0);
    ends.peer_read = sv[1];
    ends.peer_write = fcntl(sv[1], F_DUPFD_CLOEXEC, 0);
  }
  return ends;
}

bool FakePeer::WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished reader into an error instead of SIGPIPE. On a pipe, send fails
    // with ENOTSOCK before any byte is sent, so write starts from the same bytes.
    ssize_t n = send(write_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(write_fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A call may accept part of the data; the loop carries on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool FakePeer::WriteMessage(std::string_view content) {
  return WriteRaw(Frame(content));
}

bool FakePeer::Write(const nlohmann::json& message) {
  return WriteRaw(EngineCbor(message));
}

bool FakePeer::Fill(std::chrono::milliseconds timeout, size_t max_bytes) {
  pollfd fd{read_fd_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&fd, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char chunk[65536];
  ssize_t n;
  do {
    n = read(read_fd_, chunk, std::min(sizeof(chunk), max_bytes));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

std::optional<std::string> FakePeer::ReadMessage(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The runtime frames each message as the engine does: tag 24, a four-byte length.
    if (buffer_.size() >= 3 && buffer_.compare(0, 3, "\xd8\x18\x5a") != 0) return std::nullopt;
    if (buffer_.size() >= 7) {
      size_t length = 0;
      for (size_t i = 3; i < 7; ++i)
        length = (length << 8) | static_cast<unsigned char>(buffer_[i]);
      if (buffer_.size() >= 7 + length) {
        std::string message = buffer_.substr(0, 7 + length);
        buffer_.erase(0, 7 + length);
        return message;
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Fill(left)) return std::nullopt;
  }
}

std::optional<nlohmann::json> FakePeer::ReadJson(std::chrono::milliseconds timeout) {
  std::optional<std::string> message = ReadMessage(timeout);
  if (!message) return std::nullopt;
  nlohmann::json value = DecodeFramed(*message);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

bool FakePeer::Drain(size_t max_bytes, std::chrono::milliseconds timeout) {
  bool got = Fill(timeout, max_bytes);
  buffer_.clear();
  return got;
}

std::string FakePeer::ReadToEof(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Fill(left)) break;
  }
  std::string all;
  all.swap(buffer_);
  return all;
}

void FakePeer::CloseAll() {
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0 && write_fd_ != read_fd_) close(write_fd_);
  // The -1 marks make a second call harmless, including the one from the destructor.
  read_fd_ = write_fd_ = -1;
}

}  // namespace cefrt::devtools::testing
