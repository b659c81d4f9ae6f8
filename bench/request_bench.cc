// The runtime's own cost per paused request: the engine's event in, the pipe's reader thread,
// the hop to the IO thread, reading the event, the request (or response) object, the client's
// handlers, the answer written as text and sent. A plain timing loop against a fake peer on a
// real pipe; each stage's round trip is timed alone, relay on (the Content-Id relay's
// handlers, a value set: every request is rewritten) and off (no request handler). The bare
// pipe row answers on the reader thread without reading the event: the floor under the rest.
//
//     build/bench/request_bench [iterations]
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cef/browser/page/browser_impl.h"
#include "cef/browser/page/browser_registry.h"
#include "cef/browser/requests/request_interceptor.h"
#include "cef/browser/targets/session_table.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/cbor_writer.h"
#include "cef/devtools/connection.h"
#include "cef/devtools/fetch_pause.h"
#include "include/cef_client.h"
#include "include/cef_request_handler.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The one frame id that ties the events to the browser under test: Measure registers the session
// and attaches the page under it, and the events, which carry no sessionId, name the page by it.
constexpr char kFrame[] = "8C2E4F6A1B3D5C7E9F0A2B4C6D8E0F1A";
constexpr char kHeader[] = "Content-Id";

// Shaped like what Chromium sends for a script request: about 1.5 KB, 12 headers.
json RequestTree(int n) {
  json headers = {
      {"Accept", "*/*"},
      {"Accept-Language", "en-US,en;q=0.9"},
      {"Cookie",
       "qsid=7f3c9a1e0b5d4c2fa8e6b1d3c5f7a9e2; theme=dark; consent=analytics:0,ads:0; "
       "viewer_layout=split%3Avertical%3B0.62; last_project=aurelith"},
      {"Origin", "https://viewer.quintar.example"},
      {"Referer", "https://viewer.quintar.example/aurelith/"},
      {"Sec-Fetch-Dest", "script"},
      {"Sec-Fetch-Mode", "cors"},
      {"Sec-Fetch-Site", "same-origin"},
      {"User-Agent",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Quintar/1.0 Safari/537.36"},
      {"sec-ch-ua", "\"Quintar\";v=\"1\", \"Not.A/Brand\";v=\"24\""},
      {"sec-ch-ua-mobile", "?0"},
      {"sec-ch-ua-platform", "\"Linux\""},
  };
  json event = {
      {"method", "Fetch.requestPaused"},
      {"params",
       {{"requestId", "interception-job-" + std::to_string(n) + ".0"},
        {"request",
         {{"url",
           "https://viewer.quintar.example/aurelith/assets/viewer-runtime.3f9c2b7a.js"
           "?build=20261101&locale=en-US&features=tiles,annotations,measure,export"},
          {"method", "GET"},
          {"headers", headers},
          {"initialPriority", "High"},
          {"referrerPolicy", "strict-origin-when-cross-origin"}}},
        {"frameId", kFrame},
        {"resourceType", "Script"}}},
  };
  return event;
}

// As the engine writes them in the pipe's binary mode.
std::string RequestEvent(int n) {
  return cefrt::devtools::EncodeCbor(RequestTree(n));
}

std::string ResponseEvent(int n) {
  json event = RequestTree(n);
  json& params = event["params"];
  params["responseStatusCode"] = 200;
  params["responseStatusText"] = "OK";
  params["responseHeaders"] = json::parse(R"([
      {"name":"Server","value":"nginx"},{"name":"Date","value":"Mon, 21 Dec 2026 10:00:00 GMT"},
      {"name":"Content-Type","value":"text/javascript; charset=utf-8"},
      {"name":"Content-Length","value":"48213"},{"name":"Cache-Control","value":"no-store"},
      {"name":"Content-Id","value":"c-20261221-7f3c9a1e"},{"name":"ETag","value":"\"3f9c2b7a\""},
      {"name":"X-Content-Type-Options","value":"nosniff"}])");
  return cefrt::devtools::EncodeCbor(event);
}

// The Content-Id relay as the shell's handler has it (the shell's own needs a runtime context
// for its thread checks).
class RelayClient : public CefClient, public CefRequestHandler, public CefResourceRequestHandler {
 public:
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>,
                                                                 CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest>, bool, bool,
                                                                 const CefString&, bool&) override {
    return this;
  }
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefCallback>) override {
    if (content_id_.empty()) return RV_CONTINUE;
    CefRequest::HeaderMap headers;
    request->GetHeaderMap(headers);
    headers.insert(std::make_pair(CefString(kHeader), CefString(content_id_)));
    request->SetHeaderMap(headers);
    return RV_CONTINUE;
  }
  bool OnResourceResponse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                          CefRefPtr<CefResponse> response) override {
    CefResponse::HeaderMap headers;
    response->GetHeaderMap(headers);
    const CefString name(kHeader);
    const auto first = headers.lower_bound(name);
    if (first != headers.end() && first->first == name) content_id_ = first->second.ToString();
    return false;
  }

 private:
  // Set from the start so that the very first request is already rewritten. It equals the
  // Content-Id in ResponseEvent, so storing the response's value leaves it unchanged and each
  // round does the same work.
  std::string content_id_ = "c-20261221-7f3c9a1e";
  IMPLEMENT_REFCOUNTING(RelayClient);
};

// Overrides nothing, so GetRequestHandler keeps CefClient's default, a null handler.
class PlainClient : public CefClient {
  IMPLEMENT_REFCOUNTING(PlainClient);
};

// Fills the window system's place in BrowserServices so that a browser can be built without a
// display. Each call is a no-op, and callbacks given to Watch are dropped and never run.
class NoWindows : public cefrt::WindowSystem {
 public:
  void Watch(cefrt::x11::WindowId, cefrt::x11::WindowCallbacks) override {}
  void Unwatch(cefrt::x11::WindowId) override {}
  void Maximize(cefrt::x11::WindowId) override {}
  void Minimize(cefrt::x11::WindowId) override {}
  void Show(cefrt::x11::WindowId) override {}
  void Hide(cefrt::x11::WindowId) override {}
  void Resize(cefrt::x11::WindowId, int, int) override {}
  void Activate(cefrt::x11::WindowId) override {}
  void SetTitle(cefrt::x11::WindowId, const std::string&) override {}
  void RequestClose(cefrt::x11::WindowId) override {}
};

// The fake peer's side: writes events, reads the answers, and answers each command back so
// that the connection's pending replies stay few, as with the engine.
class Peer {
 public:
  Peer(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
  void Write(const std::string& message) {
    const char* p = message.data();
    size_t left = message.size();
    while (left > 0) {
      ssize_t n = write(write_fd_, p, left);
      if (n < 0) std::abort();
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  // The id of a command as the runtime writes it: the first member of its map, read in place
  // (as cheap as finding it in JSON text).
  static std::string IdOf(std::string_view message) {
    if (message.size() < 12 || message.substr(7, 4) != "\xbf\x62id") std::abort();
    const unsigned char head = static_cast<unsigned char>(message[11]);
    if (head < 0x18) return std::to_string(head);
    const size_t bytes = size_t{1} << (head - 0x18);
    uint64_t id = 0;
    for (size_t i = 0; i < bytes; ++i) id = (id << 8) | static_cast<unsigned char>(message[12 + i]);
    return std::to_string(id);
  }

  // The next command's id, once it has arrived whole.
  std::string ReadCommand() {
    for (;;) {
      // Tag 24, a 4-byte length, the map.
      size_t length = 0;
      for (size_t i = 3; i < 7 && buffer_.size() >= 7; ++i) {
        length = (length << 8) | static_cast<unsigned char>(buffer_[i]);
      }
      if (buffer_.size() >= 7 && buffer_.size() >= 7 + length) {
        const std::string id = IdOf(std::string_view(buffer_).substr(0, 7 + length));
        buffer_.erase(0, 7 + length);
        return id;
      }
      char chunk[65536];
      ssize_t n = read(read_fd_, chunk, sizeof(chunk));
      if (n <= 0) std::abort();
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  int read_fd_;
  int write_fd_;
  std::string buffer_;
};

struct Figures {
  double median_us;
  double p99_us;
};

// Takes the samples by value because it sorts them. There must be at least one. The figures are
// plain picks without interpolation: of 20000 sorted samples, index 10000 is the median and index
// 19800 the 99th percentile.
Figures Of(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// kBarePipe bypasses the interceptor. kRelayOff and kRelayOn differ only in the client the browser
// is given. kRelayOnIoAlone calls the interceptor directly on the IO thread, so the event's way in
// through the pipe is not part of its times.
enum class Mode { kBarePipe, kRelayOff, kRelayOn, kRelayOnIoAlone };

// Times |iterations| requests through both stages; returns (request stage, response stage).
std::pair<Figures, Figures> Measure(Mode mode, int iterations) {
  int to_us[2];
  int to_peer[2];
  if (pipe2(to_us, O_CLOEXEC) != 0 || pipe2(to_peer, O_CLOEXEC) != 0) std::abort();
  Peer peer(to_peer[0], to_us[1]);
  cefrt::devtools::Connection connection(to_us[0], to_peer[1]);
  cefrt::TaskLoop ui;
  auto io = std::make_unique<cefrt::TaskThread>();
  NoWindows windows;
  cefrt::SessionTable sessions;
  cefrt::BrowserRegistry browsers(sessions);
  cefrt::KeyGate keys(ui, [](cefrt::x11::WindowId) { return std::nullopt; });
  cefrt::BrowserServices services{ui, windows, connection, sessions, browsers, keys, "data:,"};
  CefRefPtr<CefClient> client = mode == Mode::kRelayOn ? CefRefPtr<CefClient>(new RelayClient)
                                                       : CefRefPtr<CefClient>(new PlainClient);
  CefRefPtr<cefrt::BrowserImpl> browser(
      new cefrt::BrowserImpl(services, 1, client, CEF_RUNTIME_STYLE_ALLOY, "", nullptr));
  sessions.Add("S1", {kFrame, "page", ""});
  sessions.Bind("S1", browser.get());
  browser->AttachPage(cefrt::devtools::Session(connection, "S1"), kFrame);

  auto interceptor =
      std::make_shared<cefrt::RequestInterceptor>(connection, sessions, ui, io->loop());
  if (mode == Mode::kBarePipe) {
    connection.OnRaw("Fetch.requestPaused", [&connection](std::string) {
      connection.SendSerialized("Fetch.continueRequest",
                                cefrt::devtools::ContinueRequestParams("x", nullptr));
    });
  } else {
    interceptor->Register();
  }
  connection.Start();

  std::vector<std::string> requests;
  std::vector<std::string> responses;
  for (int i = 0; i < 64; ++i) {
    requests.push_back(RequestEvent(i));
    responses.push_back(ResponseEvent(i));
  }
  std::vector<double> request_us;
  std::vector<double> response_us;
  const int warmup = iterations / 10;
  if (mode == Mode::kRelayOnIoAlone) {
    // The work alone: each pause handled on the IO thread, timed there; a drain takes the
    // answers, which are then not answered back.
    std::thread drain([&] {
      char chunk[65536];
      while (read(to_peer[0], chunk, sizeof(chunk)) > 0) {
      }
    });
    std::promise<void> done;
    io->loop().Post([&] {
      for (int i = 0; i < iterations + warmup; ++i) {
        const auto t0 = Clock::now();
        interceptor->OnPause(requests[i % 64]);
        const auto t1 = Clock::now();
        interceptor->OnPause(responses[i % 64]);
        const auto t2 = Clock::now();
        if (i < warmup) continue;
        request_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        response_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
      }
      done.set_value();
    });
    done.get_future().wait();
    io->Stop();
    connection.Close();
    drain.join();
    close(to_peer[0]);
    close(to_us[1]);
    return {Of(request_us), Of(response_us)};
  }
  for (int i = 0; i < iterations + warmup; ++i) {
    const auto t0 = Clock::now();
    peer.Write(requests[i % 64]);
    const std::string id1 = peer.ReadCommand();
    const auto t1 = Clock::now();
    peer.Write(
        cefrt::devtools::EncodeCbor(json{{"id", std::stoi(id1)}, {"result", json::object()}}));
    const auto t2 = Clock::now();
    peer.Write(responses[i % 64]);
    const std::string id2 = peer.ReadCommand();
    const auto t3 = Clock::now();
    peer.Write(
        cefrt::devtools::EncodeCbor(json{{"id", std::stoi(id2)}, {"result", json::object()}}));
    if (i < warmup) continue;
    request_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    response_us.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
  }
  connection.Close();
  io->Stop();
  close(to_peer[0]);
  close(to_us[1]);
  return {Of(request_us), Of(response_us)};
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a pipe whose reader has gone then fails with an error code instead of ending the
  // process by signal.
  signal(SIGPIPE, SIG_IGN);
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::printf("round trip of one paused request, us (median / p99), %d requests each\n",
              iterations);
  std::printf("%-30s %20s %20s\n", "", "request stage", "response stage");
  const std::pair<const char*, Mode> modes[] = {
      {"bare pipe (reader answers)", Mode::kBarePipe},
      {"relay off (no handler)", Mode::kRelayOff},
      {"relay on (header added)", Mode::kRelayOn},
      {"relay on, IO thread's work alone", Mode::kRelayOnIoAlone},
  };
  // Each row gets its own pipes, connection, IO thread and browser from Measure, so no mode starts
  // with state left by the one before.
  for (const auto& [name, mode] : modes) {
    const auto [request, response] = Measure(mode, iterations);
    std::printf("%-30s %9.1f / %7.1f %11.1f / %7.1f\n", name, request.median_us, request.p99_us,
                response.median_us, response.p99_us);
  }
  return 0;
}
