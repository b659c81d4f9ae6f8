// Cost of the DevTools layer on the path every paused network request takes:
// a Fetch.requestPaused event in, a Fetch.continueRequest command out, over a
// real pipe pair with the reader thread doing the parsing and dispatch.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/cbor_writer.h"
#include "cef/devtools/connection.h"

namespace {

using cefrt::devtools::Connection;
using cefrt::devtools::Event;
using nlohmann::json;

constexpr char kSession[] = "5A1F9C0E7B3D42A8B6E1C9F0D2A4B7E3";

// About 1.5 KB, shaped like what Chromium sends for a script request.
json RequestPausedTree(int n) {
  json headers = {
      {"Accept", "*/*"},
      {"Accept-Encoding", "gzip, deflate, br, zstd"},
      {"Accept-Language", "en-US,en;q=0.9"},
      {"Cache-Control", "no-cache"},
      {"Cookie",
       "qsid=7f3c9a1e0b5d4c2fa8e6b1d3c5f7a9e2; theme=dark; consent=analytics:0,ads:0; "
       "viewer_layout=split%3Avertical%3B0.62; last_project=aurelith; "
       "csrf=Q2VmcnRfZGV2dG9vbHNfYmVuY2hfY29va2llX3BhZGRpbmdfdmFsdWU; tz=Europe%2FBerlin"},
      {"sec-ch-ua", "\"Chromium\";v=\"156\", \"Not.A/Brand\";v=\"24\""},
      {"Origin", "https://viewer.quintar.example"},
      {"Referer", "https://viewer.quintar.example/aurelith/"},
      {"Sec-Fetch-Dest", "script"},
      {"Sec-Fetch-Mode", "cors"},
      {"Sec-Fetch-Site", "same-origin"},
      {"User-Agent",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/156.0.0.0 Safari/537.36"},
  };
  json request = {
      {"url",
       "https://viewer.quintar.example/aurelith/assets/viewer-runtime.3f9c2b7a.js?build=20261101"
       "&locale=en-US&features=tiles,annotations,measure,export,layers,snapshots,comments"
       "&tileset=aurelith-north-wing-level-03&quality=high&dpr=2&workspace=9f1c2e7a-4b3d-"
       "4e8f-a6c1-2d9b7e5f3a10&viewport=2560x1440&session_hint=restored&cache=" +
           std::to_string(n)},
      {"method", "GET"},
      {"headers", headers},
      {"initialPriority", "High"},
      {"referrerPolicy", "strict-origin-when-cross-origin"},
      {"isSameSite", true},
      {"hasPostData", false},
      {"mixedContentType", "none"},
  };
  json event = {
      {"method", "Fetch.requestPaused"},
      {"params",
       {{"requestId", "interception-job-" + std::to_string(n) + ".0"},
        {"request", request},
        {"frameId", "8C2E4F6A1B3D5C7E9F0A2B4C6D8E0F1A"},
        {"resourceType", "Script"},
        {"networkId", std::to_string(4000 + n) + ".17"}}},
      {"sessionId", kSession},
  };
  return event;
}

// The same as the engine writes it in the pipe's binary mode.
std::string RequestPausedEvent(int n) {
  return cefrt::devtools::EncodeCbor(RequestPausedTree(n));
}

// What a request filter sends back: the request's headers as an array, plus one.
json ContinueRequestParams(const json& params) {
  json headers = json::array();
  for (const auto& [name, value] : params["request"]["headers"].items()) {
    headers.push_back({{"name", name}, {"value", value}});
  }
  headers.push_back({{"name", "X-Quintar-Shell"}, {"value", "1"}});
  return {{"requestId", params["requestId"]}, {"headers", std::move(headers)}};
}

void WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// A Connection on one side of two pipes; the benchmark plays Chromium on the other.
struct Rig {
  Rig() {
    int to_us[2];
    int to_peer[2];
    if (pipe2(to_us, O_CLOEXEC) != 0 || pipe2(to_peer, O_CLOEXEC) != 0) std::abort();
    peer_write = to_us[1];
    peer_read = to_peer[0];
    connection = std::make_unique<Connection>(to_us[0], to_peer[1]);
  }
  ~Rig() {
    connection.reset();
    close(peer_write);
    close(peer_read);
  }

  // Reads until `count` whole messages have arrived (tag 24, a 4-byte length, the map).
  void ReadMessages(int count) {
    char chunk[65536];
    while (count > 0) {
      while (buffer.size() >= 7) {
        size_t length = 0;
        for (size_t i = 3; i < 7; ++i)
          length = (length << 8) | static_cast<unsigned char>(buffer[i]);
        if (buffer.size() < 7 + length) break;
        buffer.erase(0, 7 + length);
        if (--count == 0) return;
      }
      ssize_t n = read(peer_read, chunk, sizeof(chunk));
      if (n <= 0) std::abort();
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }
  std::string buffer;

  int peer_write;
  int peer_read;
  std::unique_ptr<Connection> connection;
};

// Throughput: events written back to back; the reader thread parses each and
// runs a handler that reads the fields a filter needs.
void BM_RequestPausedDispatch(benchmark::State& state) {
  Rig rig;
  std::atomic<int64_t> handled{0};
  std::atomic<size_t> sink{0};
  rig.connection->On("Fetch.requestPaused", [&](const Event& e) {
    const json& request = e.params["request"];
    sink += request["url"].get_ref<const std::string&>().size() + request["headers"].size() +
            e.session_id.size();
    handled.fetch_add(1, std::memory_order_release);
  });
  rig.connection->Start();
  const std::string framed = RequestPausedEvent(7);
  int64_t written = 0;
  for (auto _ : state) {
    WriteAll(rig.peer_write, framed);
    ++written;
  }
  while (handled.load(std::memory_order_acquire) < written) std::this_thread::yield();
  state.SetItemsProcessed(written);
  state.SetBytesProcessed(written * static_cast<int64_t>(framed.size()));
  state.counters["event_bytes"] = static_cast<double>(framed.size());
}
BENCHMARK(BM_RequestPausedDispatch)->UseRealTime();

// Building and sending the reply from another thread; the peer drains the pipe.
void BM_ContinueRequestSend(benchmark::State& state) {
  Rig rig;
  rig.connection->Start();
  const json event_params = RequestPausedTree(7)["params"];
  std::thread drain([&] {
    char chunk[65536];
    while (read(rig.peer_read, chunk, sizeof(chunk)) > 0) {
    }
  });
  for (auto _ : state) {
    int id = rig.connection->Send("Fetch.continueRequest", ContinueRequestParams(event_params),
                                  kSession);
    if (id == 0) state.SkipWithError("send failed");
  }
  rig.connection->Close();  // Closes our write end, so the drain ends at EOF.
  drain.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContinueRequestSend)->UseRealTime();

// Latency of the whole path: the peer writes one event, the handler on the
// reader thread answers with Fetch.continueRequest, the peer reads it.
void BM_PausedRequestRoundTrip(benchmark::State& state) {
  Rig rig;
  cefrt::devtools::Connection* connection = rig.connection.get();
  rig.connection->On("Fetch.requestPaused", [connection](const Event& e) {
    connection->Send("Fetch.continueRequest", ContinueRequestParams(e.params), e.session_id);
  });
  rig.connection->Start();
  const std::string framed = RequestPausedEvent(7);
  for (auto _ : state) {
    WriteAll(rig.peer_write, framed);
    rig.ReadMessages(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PausedRequestRoundTrip)->UseRealTime();

// For scale: the decoding alone, without pipe or threads.
void BM_CborDecodeEvent(benchmark::State& state) {
  const std::string bytes = RequestPausedEvent(7);
  for (auto _ : state) {
    json event = cefrt::devtools::DecodeCbor(bytes);
    benchmark::DoNotOptimize(event);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CborDecodeEvent);

void BM_CborBuildAndWriteContinueRequest(benchmark::State& state) {
  const json params = RequestPausedTree(7)["params"];
  for (auto _ : state) {
    std::string out = cefrt::devtools::EncodeCbor(ContinueRequestParams(params));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CborBuildAndWriteContinueRequest);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
