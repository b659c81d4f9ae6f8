// The command line and the switch filter: the process's arguments (any bytes, NUL-separated)
// read as the framework reads them, written back and read again without change, then handed
// to the engine through the filter. Read the way the engine reads its own command line, the
// result must hold the runtime's switches with the runtime's values, none of the switches
// the filter keeps back, and nothing that ends the engine's switches early.
#include <map>
#include <string>
#include <vector>

#include "cef/common/command_line_impl.h"
#include "cef/engine/engine_switches.h"
#include "cef/engine/switch_values.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::vector<std::string> ArgvOf(CefRefPtr<CefCommandLine> command_line) {
  std::vector<CefString> argv;
  command_line->GetArgv(argv);
  std::vector<std::string> out;
  for (const CefString& word : argv) out.push_back(word.ToString());
  return out;
}

// The engine's reading of its arguments on Linux: "--" or "-" starts a switch, the name runs to
// the first "=", a later switch of the same name wins, and "--" alone ends the switches.
std::map<std::string, std::string> EngineSwitches(const std::vector<std::string>& args,
                                                  bool* ended_early) {
  std::map<std::string, std::string> switches;
  *ended_early = false;
  for (const std::string& arg : args) {
    if (arg == "--") {
      *ended_early = true;
      break;
    }
    size_t prefix = arg.compare(0, 2, "--") == 0 ? 2 : arg.compare(0, 1, "-") == 0 ? 1 : 0;
    if (prefix == 0) continue;
    const size_t eq = arg.find('=', prefix);
    const std::string name = arg.substr(prefix, eq == std::string::npos ? eq : eq - prefix);
    switches[name] = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
  }
  return switches;
}

// Names the engine must never get from the process's command line.
bool MustBeKeptBack(const std::string& name) {
  for (const char* part :
       {"remote-debugging-port", "remote-debugging-address", "no-sandbox", "load-extension",
        "disable-web-security", "user-data-dir", "renderer-cmd-prefix", "single-process",
        "no-zygote", "disable-site-isolation-trials"}) {
    if (name == part) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool as_string = input.Byte() & 1;
  std::vector<std::string> words;
  words.emplace_back("quintar");
  while (!input.empty() && words.size() < 64) words.emplace_back(input.Word());

  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  if (as_string) {
    std::string text;
    for (const std::string& word : words) text += word + " ";
    command_line->InitFromString(text);
  } else {
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    command_line->InitFromArgv(static_cast<int>(argv.size()), argv.data());
  }

  // Written back as a string or as words, it reads the same.
  const std::vector<std::string> argv = ArgvOf(command_line);
  CefRefPtr<CefCommandLine> again = CefCommandLine::CreateCommandLine();
  again->InitFromString(command_line->GetCommandLineString());
  FUZZ_CHECK(ArgvOf(again) == argv);
  std::vector<const char*> pointers;
  for (const std::string& word : argv) pointers.push_back(word.c_str());
  CefRefPtr<CefCommandLine> from_argv = CefCommandLine::CreateCommandLine();
  from_argv->InitFromArgv(static_cast<int>(pointers.size()), pointers.data());
  FUZZ_CHECK(ArgvOf(from_argv) == argv);

  // Through the filter, as the runtime starts the engine.
  const cefrt::PassedSwitches passed_on =
      static_cast<cefrt::CommandLineImpl*>(command_line.get())->SwitchCopies();
  cefrt::EngineConfig config;
  config.profile_dir = "/tmp/private/profile";
  config.user_agent = "Quintar/1.0";
  config.app_url = "data:text/html,";
  std::vector<std::string> dropped;
  const std::vector<std::string> args = cefrt::MakeEngineArgs(config, passed_on, &dropped);
  bool ended_early = false;
  const std::map<std::string, std::string> engine = EngineSwitches(args, &ended_early);
  FUZZ_CHECK(!ended_early);
  FUZZ_CHECK(engine.count("remote-debugging-pipe") == 1);
  FUZZ_CHECK(engine.at("user-data-dir") == config.profile_dir);
  FUZZ_CHECK(engine.at("user-agent") == config.user_agent);
  FUZZ_CHECK(engine.at("app") == config.app_url);
  FUZZ_CHECK(engine.count("incognito") == 1);
  for (const auto& [name, value] : engine)
    FUZZ_CHECK(!MustBeKeptBack(name) || name == "user-data-dir");
  // A refused value is said on one line, whatever bytes it holds.
  const std::string refused = cefrt::DeploymentValuesError(passed_on);
  FUZZ_CHECK(refused.find_first_of("\r\n") == std::string::npos);
  return 0;
}
