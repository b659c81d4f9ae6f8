// Test side of a DevTools pipe: plays Chromium by writing framed CBOR messages and
// reading back what the code under test sent (see cbor_codec.h).
#ifndef TESTS_SUPPORT_FAKE_PEER_H_
#define TESTS_SUPPORT_FAKE_PEER_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/cbor_codec.h"

namespace cefrt::devtools::testing {

enum class PipeKind { kPipes, kSocketPair };

// `ours_*` go to the Transport/Connection (which takes ownership); `peer_*`
// stay with the FakePeer.
struct PipeEnds {
  int ours_read = -1;
  int ours_write = -1;
  int peer_read = -1;
  int peer_write = -1;
};
PipeEnds MakePipeEnds(PipeKind kind);

class FakePeer {
 public:
  FakePeer(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
  ~FakePeer() { CloseAll(); }
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  // Blocking; returns false once the other side is gone.
  bool WriteRaw(std::string_view bytes);
  // |content| in one frame, whatever it holds.
  bool WriteMessage(std::string_view content);
  // |message| as the engine writes it.
  bool Write(const nlohmann::json& message);

  // Next framed message, its frame included, or nullopt on timeout, EOF or bytes that are no
  // frame.
  std::optional<std::string> ReadMessage(
      std::chrono::milliseconds timeout = std::chrono::seconds(5));
  std::optional<nlohmann::json> ReadJson(
      std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Reads and drops at most `max_bytes`; false on timeout or EOF. Plays an
  // engine that reads slowly.
  bool Drain(size_t max_bytes, std::chrono::milliseconds timeout);
  // Every byte until the other side closes its write end.
  std::string ReadToEof(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  void CloseAll();

 private:
  // Appends at most `max_bytes` of what is readable within `timeout`; false
  // on timeout or EOF.
  bool Fill(std::chrono::milliseconds timeout, size_t max_bytes = 65536);

  int read_fd_;
  int write_fd_;
  std::string buffer_;
};

// Collects strings from the reader thread for the test thread.
class Inbox {
 public:
  void Add(std::string item) {
    std::lock_guard<std::mutex> lock(mu_);
    items_.push_back(std::move(item));
    cv_.notify_all();
  }
  // Waits until at least `count` items arrived; returns a copy of all so far.
  std::vector<std::string> WaitFor(size_t count,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
    return items_;
  }
  std::vector<std::string> Snapshot() {
    std::lock_guard<std::mutex> lock(mu_);
    return items_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> items_;
};

}  // namespace cefrt::devtools::testing

#endif  // TESTS_SUPPORT_FAKE_PEER_H_
