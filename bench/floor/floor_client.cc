// The floor of the benchmark: the least a shell with a synchronous per-request hook can do on
// the engine's DevTools pipe. The engine gets exactly the runtime's switches and profile; the
// client sends the browser-level set-up in one write with its first command, pauses every
// request at both stages and answers each pause at once from the one thread that reads the
// pipe, and on each page or frame target sends the runtime's per-target commands in one
// write (the start address, after the placeholder, in the same write as the first page's).
// It has no window system, no key filter, no page hooks and no guardian. It exits with the
// engine.
//   floor_client <start address> [--engine-switch=value ...]
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cef/browser/targets/user_agent.h"
#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/cbor_writer.h"
#include "cef/engine/engine_preferences.h"
#include "cef/engine/engine_process.h"
#include "cef/engine/engine_switches.h"

namespace {

using nlohmann::json;

// The runtime's placeholder and product token.
constexpr char kPlaceholder[] = "data:text/html,<title></title>";
constexpr char kProduct[] = "Quintar/1.0";

class Floor {
 public:
  Floor(std::string start_url, cefrt::UserAgent user_agent, int to_engine)
      : start_url_(std::move(start_url)), user_agent_(std::move(user_agent)), out_(to_engine) {}

  void SendBrowserSetUp() {
    Queue("Browser.getVersion", json::object());
    // Without the pauses, for a look at what they cost (FLOOR_WITHOUT_FETCH=1).
    const char* without = getenv("FLOOR_WITHOUT_FETCH");
    if (!without || std::string(without) != "1") {
      Queue("Fetch.enable", {{"handleAuthRequests", true},
                             {"patterns",
                              {{{"requestStage", "Request"}, {"urlPattern", "*"}},
                               {{"requestStage", "Response"}, {"urlPattern", "*"}}}}});
    }
    Queue("Target.setAutoAttach",
          {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
    Flush();
  }

  // Reads the pipe until the engine closes it.
  void Run(int from_engine) {
    std::string buffer;
    char chunk[1 << 16];
    for (;;) {
      const ssize_t n = read(from_engine, chunk, sizeof(chunk));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      buffer.append(chunk, static_cast<size_t>(n));
      size_t start = 0;
      // Each message is framed as the engine frames it: tag 24, a byte string's 4-byte length.
      while (buffer.size() - start >= 7) {
        size_t length = 0;
        for (size_t i = 3; i < 7; ++i) {
          length = (length << 8) | static_cast<unsigned char>(buffer[start + i]);
        }
        if (buffer.size() - start - 7 < length) break;
        OnMessage(std::string_view(buffer).substr(start, 7 + length));
        start += 7 + length;
      }
      buffer.erase(0, start);
      Flush();
      if (closing_) return;
    }
  }

 private:
  void OnMessage(std::string_view message) {
    // A pause is answered from its id alone, unparsed.
    if (message.find("Fetch.requestPaused") != std::string_view::npos) {
      if (relay_ && message.find("responseStatusCode") == std::string_view::npos &&
          message.find("responseErrorReason") == std::string_view::npos) {
        ContinueWithHeader(cefrt::devtools::DecodeCbor(message));
        return;
      }
      Queue("Fetch.continueRequest", {{"requestId", Field(message, "requestId")}});
    } else if (message.find("Fetch.authRequired") != std::string_view::npos) {
      Queue("Fetch.continueWithAuth", {{"requestId", Field(message, "requestId")},
                                       {"authChallengeResponse", {{"response", "CancelAuth"}}}});
    } else if (message.find("Target.attachedToTarget") != std::string_view::npos) {
      OnAttached(cefrt::devtools::DecodeCbor(message));
    } else if (message.find("Target.detachedFromTarget") != std::string_view::npos &&
               !page_session_.empty() && Field(message, "sessionId") == page_session_) {
      // The window closed: the engine is asked to end, as the runtime asks it, and waited
      // for (its helpers may hold the pipe open for a while after it has gone).
      Queue("Browser.close", json::object());
      closing_ = true;
    }
  }

  // What the relay costs the engine at least: the request goes on with its headers and one
  // more (FLOOR_RELAY=1).
  void ContinueWithHeader(const json& event) {
    const json& params = event.value("params", json::object());
    json headers = json::array({{{"name", "Content-Id"}, {"value", "floor"}}});
    const json request = params.value("request", json::object());
    const json sent = request.value("headers", json::object());
    for (const auto& [name, value] : sent.items()) {
      headers.push_back({{"name", name}, {"value", value}});
    }
    Queue("Fetch.continueRequest",
          {{"requestId", params.value("requestId", "")}, {"headers", headers}});
  }

  void OnAttached(const json& event) {
    if (!event.is_object()) return;
    const json& params = event.value("params", json::object());
    const std::string session = params.value("sessionId", "");
    const json& info = params.value("targetInfo", json::object());
    const std::string type = info.value("type", "");
    if (type == "page" || type == "iframe") {
      Queue("Emulation.setUserAgentOverride",
            {{"userAgent", user_agent_.header}, {"userAgentMetadata", user_agent_.metadata}},
            session);
      Queue("Page.enable", json::object(), session);
      Queue("Page.setLifecycleEventsEnabled", {{"enabled", true}}, session);
      Queue("Target.setAutoAttach",
            {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}}, session);
    }
    Queue("Runtime.runIfWaitingForDebugger", json::object(), session);
    if (type == "page" && !navigated_) {
      navigated_ = true;
      page_session_ = session;
      Queue("Page.bringToFront", json::object(), session);
      Queue("Page.navigate", {{"url", start_url_}}, session);
    }
  }

  // The short text after the key |name| (under 24 bytes of name and of value).
  static std::string Field(std::string_view message, const std::string& name) {
    const std::string key = static_cast<char>(0x60 + name.size()) + name;
    const size_t at = message.find(key);
    if (at == std::string_view::npos || at + key.size() >= message.size()) return std::string();
    const unsigned char head = static_cast<unsigned char>(message[at + key.size()]);
    size_t size = head - 0x60;
    size_t begin = at + key.size() + 1;
    if (head == 0x78 && begin < message.size()) {
      size = static_cast<unsigned char>(message[begin]);
      ++begin;
    } else if (head < 0x60 || head >= 0x78) {
      return std::string();
    }
    return std::string(message.substr(begin, size));
  }

  void Queue(const char* method, const json& params, const std::string& session = "") {
    json command = {{"id", ++last_id_}, {"method", method}, {"params", params}};
    if (!session.empty()) command["sessionId"] = session;
    pending_ += cefrt::devtools::EncodeCbor(command);
  }

  // What one batch of messages asked for goes out in one write.
  void Flush() {
    size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t n = write(out_, pending_.data() + done, pending_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    pending_.clear();
  }

  const std::string start_url_;
  const cefrt::UserAgent user_agent_;
  const int out_;
  std::string pending_;
  int last_id_ = 0;
  bool navigated_ = false;
  std::string page_session_;
  bool closing_ = false;
  const bool relay_ = getenv("FLOOR_RELAY") && std::string(getenv("FLOOR_RELAY")) == "1";
};

// "--name=value" or "--name" as the runtime passes switches on.
cefrt::PassedSwitches PassedOn(int argc, char** argv) {
  cefrt::PassedSwitches switches;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) continue;
    const size_t eq = arg.find('=');
    switches.emplace_back(arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2),
                          eq == std::string::npos ? "" : arg.substr(eq + 1));
  }
  return switches;
}

// Starts the engine with fds 3 and 4 on the pipe; returns its pid, or -1.
pid_t SpawnEngine(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& dir, int* to_engine, int* from_engine) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> strings{binary};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The runtime's environment for the engine: everything under the private directory.
    setenv("HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    for (const auto& [name, sub] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                    {"XDG_CACHE_HOME", "cache"},
                                    {"XDG_DATA_HOME", "data"},
                                    {"XDG_RUNTIME_DIR", "run"}}) {
      const std::string path = dir + "/" + sub;
      mkdir(path.c_str(), 0700);
      setenv(name, path.c_str(), 1);
    }
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    const int engine_in = fcntl(in[0], F_DUPFD, 10), engine_out = fcntl(out[1], F_DUPFD, 10);
    dup2(engine_in, 3);
    dup2(engine_out, 4);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  *to_engine = in[1];
  *from_engine = out[0];
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <start address> [--switch=value ...]\n", argv[0]);
    return 2;
  }
  std::string error;
  const std::string binary = cefrt::FindEngineBinary(&error);
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/floor-XXXXXX";
  if (binary.empty() || !mkdtemp(dir.data())) {
    fprintf(stderr, "floor_client: %s\n", binary.empty() ? error.c_str() : "no directory");
    return 1;
  }
  const cefrt::UserAgent user_agent = cefrt::MakeUserAgent("", kProduct);
  cefrt::EngineConfig config;
  config.profile_dir = dir + "/profile";
  config.user_agent = user_agent.header;
  config.no_sandbox = geteuid() == 0;
  config.app_url = kPlaceholder;
  int to_engine = -1, from_engine = -1;
  pid_t engine = -1;
  if (cefrt::WriteEnginePreferences(config.profile_dir, &error)) {
    engine = SpawnEngine(binary, cefrt::MakeEngineArgs(config, PassedOn(argc, argv)), dir,
                         &to_engine, &from_engine);
  }
  if (engine > 0) {
    signal(SIGPIPE, SIG_IGN);
    Floor floor(argv[1], user_agent, to_engine);
    floor.SendBrowserSetUp();
    floor.Run(from_engine);
    close(to_engine);
    waitpid(engine, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return engine > 0 ? 0 : 1;
}
