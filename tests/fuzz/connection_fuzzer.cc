// The protocol connection's handling of what the engine sends: replies by id, events by
// method and session, the raw route of paused requests, and messages over the bound (cut and
// read from their ends). On any bytes: no crash, every command answered exactly once, every
// event handed to the handlers of its own method, and the close reported once, last.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "cef/devtools/connection.h"
#include "cef/devtools/fetch_pause.h"
#include "tests/fuzz/engine_pipe.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using cefrt::devtools::Connection;
using cefrt::devtools::Event;
using cefrt::devtools::Reply;
using cefrt::devtools::TransportLimits;

constexpr int kCommands = 4;
constexpr const char* kMethods[] = {"Target.attachedToTarget", "Page.frameAttached",
                                    "Runtime.bindingCalled"};

struct Seen {
  std::mutex mu;
  std::condition_variable cv;
  int answers[kCommands + 1] = {};
  int events = 0;
  int raw = 0;
  int closed = 0;
  bool answered_after_close = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  TransportLimits limits;
  limits.max_message_bytes = 64 + input.Below(448);
  limits.oversized_head_bytes = input.Below(limits.max_message_bytes + 1);
  limits.oversized_tail_bytes = input.Below(256);
  const std::string_view bytes = input.rest();

  fuzz::EnginePipe engine;
  if (!engine.Open()) return 0;
  Seen seen;
  {
    Connection connection(engine.read_fd, engine.sink_fd, limits);
    for (const char* method : kMethods) {
      connection.On(method, [&seen, method](const Event& event) {
        FUZZ_CHECK(event.method == method);
        std::lock_guard<std::mutex> lock(seen.mu);
        FUZZ_CHECK(seen.closed == 0);
        ++seen.events;
      });
    }
    connection.OnRaw("Fetch.requestPaused", [&seen](std::string text) {
      cefrt::devtools::FetchPause pause;
      cefrt::devtools::ParseFetchPause(text, &pause);
      std::lock_guard<std::mutex> lock(seen.mu);
      FUZZ_CHECK(seen.closed == 0);
      ++seen.raw;
    });
    connection.OnClosed([&seen] {
      std::lock_guard<std::mutex> lock(seen.mu);
      ++seen.closed;
      seen.cv.notify_all();
    });
    FUZZ_CHECK(connection.Start());
    for (int i = 1; i <= kCommands; ++i) {
      const int id =
          connection.Send("Runtime.evaluate", {{"expression", "1"}}, {}, [&seen, i](Reply) {
            std::lock_guard<std::mutex> lock(seen.mu);
            ++seen.answers[i];
            seen.answered_after_close |= seen.closed > 0;
          });
      FUZZ_CHECK(id == i);
    }
    engine.FeedAndClose(bytes, 128);
    std::unique_lock<std::mutex> lock(seen.mu);
    seen.cv.wait(lock, [&] { return seen.closed > 0; });
  }
  FUZZ_CHECK(seen.closed == 1);
  FUZZ_CHECK(!seen.answered_after_close);
  for (int i = 1; i <= kCommands; ++i) FUZZ_CHECK(seen.answers[i] == 1);
  return 0;
}
