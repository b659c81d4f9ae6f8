// The pipe transport's framing: whatever bytes the engine writes, each framed message (tag 24
// and a byte string's length) comes out whole and in order, or cut to its head and tail when it
// is over the bound, and every byte is accounted for; bytes that are no frame end the reading.
// The first bytes choose the bound and the cut's sizes.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "cef/devtools/transport.h"
#include "tests/fuzz/engine_pipe.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using cefrt::devtools::OversizedMessage;
using cefrt::devtools::Transport;
using cefrt::devtools::TransportLimits;

struct Delivered {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> messages;
  std::vector<OversizedMessage> cuts;
  std::vector<bool> order;  // true for a cut message
  bool closed = false;
};

// What the transport must deliver for |bytes| under |limits|.
struct Expected {
  std::vector<std::string> whole;
  std::vector<std::string> oversized;  // the whole messages over the bound
  std::vector<bool> order;             // true for one over the bound
};

// The engine's frame at the start of |bytes|: its size, or 0 when it is incomplete, or
// npos when the bytes are no frame.
size_t FrameSize(std::string_view bytes, uint64_t* body) {
  const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 3) return bytes.empty() || byte(0) == 0xd8 ? 0 : std::string_view::npos;
  if (byte(0) != 0xd8 || byte(1) != 0x18 || byte(2) < 0x40 || byte(2) > 0x5b) {
    return std::string_view::npos;
  }
  const size_t length_bytes = byte(2) < 0x58 ? 0 : size_t{1} << (byte(2) - 0x58);
  if (bytes.size() < 3 + length_bytes) return 0;
  *body = byte(2) < 0x58 ? byte(2) - 0x40 : 0;
  for (size_t i = 0; i < length_bytes; ++i) *body = (*body << 8) | byte(3 + i);
  return 3 + length_bytes;
}

Expected Frame(std::string_view bytes, const TransportLimits& limits) {
  Expected out;
  while (true) {
    uint64_t body = 0;
    const size_t head = FrameSize(bytes, &body);
    // Incomplete at the end: dropped. No frame: the transport stops reading.
    if (head == 0 || head == std::string_view::npos) break;
    if (body > bytes.size() - head) break;
    const std::string_view message = bytes.substr(0, head + body);
    if (message.size() > limits.max_message_bytes) {
      out.oversized.emplace_back(message);
      out.order.push_back(true);
    } else if (body > 0) {
      out.whole.emplace_back(message);
      out.order.push_back(false);
    }
    bytes.remove_prefix(message.size());
  }
  // The unfinished rest can still be over the bound: its head is then cut, but its tail
  // never comes, so it is not delivered.
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  TransportLimits limits;
  limits.max_message_bytes = 1 + input.Below(64);
  limits.oversized_head_bytes = input.Below(80);
  limits.oversized_tail_bytes = input.Below(40);
  const std::string_view bytes = input.rest();

  fuzz::EnginePipe engine;
  if (!engine.Open()) return 0;
  Delivered got;
  {
    Transport transport(engine.read_fd, engine.sink_fd, limits);
    transport.Start(
        [&](std::string message) {
          std::lock_guard<std::mutex> lock(got.mu);
          got.messages.push_back(std::move(message));
          got.order.push_back(false);
        },
        [&] {
          std::lock_guard<std::mutex> lock(got.mu);
          got.closed = true;
          got.cv.notify_all();
        },
        [&](OversizedMessage cut) {
          std::lock_guard<std::mutex> lock(got.mu);
          got.cuts.push_back(std::move(cut));
          got.order.push_back(true);
        });
    engine.FeedAndClose(bytes, 64);
    std::unique_lock<std::mutex> lock(got.mu);
    got.cv.wait(lock, [&] { return got.closed; });
  }

  const Expected expected = Frame(bytes, limits);
  FUZZ_CHECK(got.messages == expected.whole);
  FUZZ_CHECK(got.cuts.size() == expected.oversized.size());
  FUZZ_CHECK(got.order == expected.order);
  const size_t head_bytes = std::min(limits.oversized_head_bytes, limits.max_message_bytes);
  for (size_t i = 0; i < got.cuts.size(); ++i) {
    const OversizedMessage& cut = got.cuts[i];
    const std::string& whole = expected.oversized[i];
    FUZZ_CHECK(cut.total_bytes == whole.size());
    FUZZ_CHECK(cut.head == whole.substr(0, head_bytes));
    const size_t tail_bytes = std::min(limits.oversized_tail_bytes, whole.size() - head_bytes);
    FUZZ_CHECK(cut.tail == whole.substr(whole.size() - tail_bytes));
  }
  return 0;
}
