#include "cef/engine/engine_switches.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace cefrt {

namespace {

enum class Match { kExact, kPrefix, kSuffix, kContains };

struct KeptSwitch {
  const char* why;  // the class, for readers
  Match match;
  const char* pattern;
};

// Chromium's switches are lower case; a name is matched in lower case all the same.
constexpr KeptSwitch kKeptFromEngine[] = {
    // The runtime sets these itself, or they would change the one window it drives.
    {"the runtime's own", Match::kExact, "app"},
    {"the runtime's own", Match::kExact, "incognito"},
    {"the runtime's own", Match::kExact, "headless"},
    {"the runtime's own", Match::kExact, "user-agent"},
    {"the runtime's own", Match::kExact, "test-type"},
    {"the runtime's own", Match::kExact, "type"},
    {"the runtime's own", Match::kExact, "lang"},
    {"the runtime's own", Match::kExact, "accept-lang"},
    {"the runtime's own", Match::kExact, "no-startup-window"},
    {"the runtime's own", Match::kExact, "password-store"},
    {"the runtime's own", Match::kPrefix, "window-"},  // window-size, window-position
    {"the runtime's own", Match::kPrefix, "start-"},   // start-maximized, start-fullscreen
    // Open the engine to other processes.
    {"remote control", Match::kPrefix, "remote-"},  // remote-debugging-*, remote-allow-origins
    {"remote control", Match::kContains, "automation"},
    {"remote control", Match::kContains, "devtools"},
    // Weaken or replace the sandbox, or launch its processes through something else.
    {"sandbox", Match::kContains, "sandbox"},  // no-sandbox, disable-setuid-sandbox, ...
    {"sandbox", Match::kContains, "zygote"},
    {"sandbox", Match::kContains, "seccomp"},
    {"sandbox", Match::kExact, "single-process"},
    {"sandbox", Match::kPrefix, "in-process-"},   // in-process-gpu
    {"launcher", Match::kSuffix, "-cmd-prefix"},  // renderer-, utility-, gpu-cmd-prefix
    {"launcher", Match::kSuffix, "-launcher"},    // gpu-launcher, ppapi-plugin-launcher
    {"launcher", Match::kSuffix, "subprocess-path"},
    // Load code into the engine.
    {"code", Match::kContains, "extension"},  // load-extension, disable-extensions-except
    {"code", Match::kPrefix, "load-"},
    {"code", Match::kContains, "plugin"},
    {"code", Match::kPrefix, "ppapi"},
    // Weaken the web's security model.
    {"security", Match::kContains, "security"},  // disable-web-security
    {"security", Match::kContains, "site-isolation"},
    {"security", Match::kPrefix, "allow-"},  // allow-file-access-from-files, ...
    {"security", Match::kContains, "unsafe"},
    {"security", Match::kContains, "insecure"},
    // Put the engine's files outside the private directory.
    {"files", Match::kSuffix, "-dir"},        // user-data-dir, disk-cache-dir
    {"files", Match::kSuffix, "-directory"},  // profile-directory
    {"files", Match::kSuffix, "-file"},       // log-file, ssl-key-log-file
    {"files", Match::kContains, "net-log"},
};

// Features whose disabling turns site isolation off, in a --disable-features list.
constexpr const char* kIsolationFeatures[] = {"isolat", "siteperprocess", "site-per-process"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Matches(const KeptSwitch& rule, const std::string& name) {
  const std::string pattern = rule.pattern;
  switch (rule.match) {
    case Match::kExact:
      return name == pattern;
    case Match::kPrefix:
      return name.compare(0, pattern.size(), pattern) == 0;
    case Match::kSuffix:
      return name.size() >= pattern.size() &&
             name.compare(name.size() - pattern.size(), pattern.size(), pattern) == 0;
    case Match::kContains:
      return name.find(pattern) != std::string::npos;
  }
  return false;
}

bool KeptFromEngine(const std::string& name) {
  const std::string lower = Lower(name);
  return std::any_of(std::begin(kKeptFromEngine), std::end(kKeptFromEngine),
                     [&lower](const KeptSwitch& rule) { return Matches(rule, lower); });
}

bool TurnsIsolationOff(const std::string& feature) {
  const std::string lower = Lower(feature);
  return std::any_of(std::begin(kIsolationFeatures), std::end(kIsolationFeatures),
                     [&lower](const char* part) { return lower.find(part) != std::string::npos; });
}

// The --disable-features list without the features that turn site isolation off; the
// removed ones go to *removed.
std::string WithoutIsolationFeatures(const std::string& list, std::vector<std::string>* removed) {
  std::string kept;
  std::istringstream items(list);
  std::string feature;
  while (std::getline(items, feature, ',')) {
    if (TurnsIsolationOff(feature)) {
      removed->push_back(feature);
    } else if (!feature.empty()) {
      kept += (kept.empty() ? "" : ",") + feature;
    }
  }
  return kept;
}

std::string Switch(const std::string& name, const std::string& value = std::string()) {
  return value.empty() ? "--" + name : "--" + name + "=" + value;
}

}  // namespace

std::vector<std::string> MakeEngineArgs(const EngineConfig& config,
                                        const std::map<std::string, std::string>& passed_on,
                                        std::vector<std::string>* dropped) {
  std::vector<std::string> args;
  std::vector<std::string> kept_back;
  for (const auto& [name, value] : passed_on) {
    if (KeptFromEngine(name)) {
      kept_back.push_back(Switch(name));
      continue;
    }
    if (name == "disable-features") {
      std::vector<std::string> removed;
      const std::string features = WithoutIsolationFeatures(value, &removed);
      for (const std::string& feature : removed) kept_back.push_back(Switch(name, feature));
      if (!features.empty()) args.push_back(Switch(name, features));
      continue;
    }
    args.push_back(Switch(name, value));
  }
  if (dropped) *dropped = std::move(kept_back);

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
