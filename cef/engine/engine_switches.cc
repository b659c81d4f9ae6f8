#include "cef/engine/engine_switches.h"

#include <set>

namespace cefrt {

namespace {

// Switches of the runtime's own, or that would hand the engine to someone else (a debugging
// port, a second pipe, another profile, headless mode) or run it unsandboxed behind our back.
const std::set<std::string>& ReservedSwitches() {
  static const std::set<std::string> reserved = {
      "app",
      "user-data-dir",
      "incognito",
      "remote-debugging-pipe",
      "remote-debugging-port",
      "remote-debugging-address",
      "remote-debugging-io-pipes",
      "remote-allow-origins",
      "headless",
      "user-agent",
      "no-sandbox",
      "test-type",
      "type",
      "window-size",
      "start-maximized",
      "lang",
      "accept-lang",
      "no-startup-window",
  };
  return reserved;
}

std::string Switch(const std::string& name, const std::string& value = std::string()) {
  return value.empty() ? "--" + name : "--" + name + "=" + value;
}

}  // namespace

std::vector<std::string> MakeEngineArgs(const EngineConfig& config,
                                        const std::map<std::string, std::string>& passed_on) {
  std::vector<std::string> args;
  for (const auto& [name, value] : passed_on) {
    if (ReservedSwitches().count(name) == 0) args.push_back(Switch(name, value));
  }

  args.push_back(Switch("remote-debugging-pipe"));
  args.push_back(Switch("user-data-dir", config.profile_dir));
  args.push_back(Switch("incognito"));
  // Quiet on a closed network, and no info bar about the switches above.
  for (const char* name :
       {"no-first-run", "no-default-browser-check", "test-type", "disable-background-networking",
        "disable-component-update", "disable-sync", "disable-default-apps", "disable-breakpad",
        "password-store=basic"}) {
    args.push_back(std::string("--") + name);
  }
  if (config.no_sandbox) args.push_back(Switch("no-sandbox"));
  if (!config.user_agent.empty()) args.push_back(Switch("user-agent", config.user_agent));
  if (!config.locale.empty()) args.push_back(Switch("lang", config.locale));
  if (!config.accept_languages.empty()) {
    args.push_back(Switch("accept-lang", config.accept_languages));
  }
  args.push_back(Switch("app", config.app_url));
  return args;
}

}  // namespace cefrt
