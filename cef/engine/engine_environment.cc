#include "cef/engine/engine_environment.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace cefrt {

namespace {

// Each is read by the engine's display, input, locale, clock or sound code only. Not the
// fontconfig ones: a configuration of the user's choice names where the font cache is written
// and which folders are read, outside the private directory; fonts come from the system's
// fontconfig set-up, as for every program.
constexpr const char* kPassedVariables[] = {
    "DISPLAY",          // the X display
    "XAUTHORITY",       // its key
    "LANG",             // locale
    "LANGUAGE",         //
    "LC_ALL",           //
    "TZ",               // time zone
    "XMODIFIERS",       // the input method (XIM)
    "GTK_IM_MODULE",    // the input method, among those installed
    "PULSE_SERVER",     // the sound server
};
constexpr char kLocalePrefix[] = "LC_";  // LC_CTYPE, LC_TIME, ...

std::string Value(const char* const* ours, const std::string& name) {
  for (const char* const* entry = ours; entry && *entry; ++entry) {
    const std::string item(*entry);
    if (item.compare(0, name.size() + 1, name + "=") == 0) return item.substr(name.size() + 1);
  }
  return std::string();
}

// Xlib's own fallback, $HOME/.Xauthority, would look in the engine's HOME.
std::string XAuthorityOf(const char* const* ours) {
  const std::string home = Value(ours, "HOME");
  if (home.empty()) return std::string();
  const std::string file = home + "/.Xauthority";
  return access(file.c_str(), R_OK) == 0 ? file : std::string();
}

}  // namespace

bool PassesToEngine(const std::string& name) {
  if (name.compare(0, sizeof(kLocalePrefix) - 1, kLocalePrefix) == 0 &&
      name.size() > sizeof(kLocalePrefix) - 1) {
    return true;
  }
  return std::any_of(std::begin(kPassedVariables), std::end(kPassedVariables),
                     [&name](const char* passed) { return name == passed; });
}

std::vector<std::string> EngineEnvironment(const char* const* ours,
                                           const std::map<std::string, std::string>& runtime_set) {
  std::vector<std::string> env;
  bool has_xauthority = false;
  for (const char* const* entry = ours; entry && *entry; ++entry) {
    const std::string item(*entry);
    const std::string name = item.substr(0, item.find('='));
    if (!PassesToEngine(name) || runtime_set.count(name)) continue;
    has_xauthority |= name == "XAUTHORITY";
    env.push_back(item);
  }
  if (!has_xauthority && !runtime_set.count("XAUTHORITY")) {
    const std::string file = XAuthorityOf(ours);
    if (!file.empty()) env.push_back("XAUTHORITY=" + file);
  }
  for (const auto& [name, value] : runtime_set) env.push_back(name + "=" + value);
  return env;
}

}  // namespace cefrt
