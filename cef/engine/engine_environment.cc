#include "cef/engine/engine_environment.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace cefrt {

namespace {

// Each is read by the engine's display, input, locale, clock, font or sound code only.
// Not IBUS_ADDRESS: ibus's own GTK module types only while the daemon's name is owned on the
// session bus as well, and that bus reaches the desktop's portals and services.
constexpr const char* kPassedVariables[] = {
    "DISPLAY",          // the X display
    "XAUTHORITY",       // its key
    "LANG",             // locale
    "LANGUAGE",         //
    "LC_ALL",           //
    "TZ",               // time zone
    "FONTCONFIG_FILE",  // which fonts
    "FONTCONFIG_PATH",  //
    "XMODIFIERS",       // the input method's XIM server, reached over the X connection
    "GTK_IM_MODULE",    // which GTK module types; only xim reaches an input method here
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

std::string InputMethodWarning(const char* const* ours) {
  if (Value(ours, "GTK_IM_MODULE") != "ibus") return std::string();
  return "GTK_IM_MODULE=ibus types no input method in the engine, which gets no session bus; "
         "GTK_IM_MODULE=xim with XMODIFIERS=@im=ibus types through the same daemon";
}

}  // namespace cefrt
