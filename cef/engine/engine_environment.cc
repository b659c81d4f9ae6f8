#include "cef/engine/engine_environment.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace cefrt {

namespace {

// Each is read by the engine's display, input, locale, clock or sound code only. Not the
// fontconfig ones: a configuration of the user's choice names where the font cache is written
// and which folders are read, outside the private directory; fonts come from the system's
// fontconfig set-up, as for every program. Not IBUS_ADDRESS nor the session bus: with
// GTK_IM_MODULE=ibus the runtime sets what that module needs (IbusDaemonVariables and the
// input method's bus), and nothing more.
constexpr const char* kPassedVariables[] = {
    "DISPLAY",        // the X display
    "XAUTHORITY",     // its key
    "LANG",           // locale
    "LANGUAGE",       //
    "LC_ALL",         //
    "TZ",             // time zone
    "XMODIFIERS",     // the input method's XIM server, reached over the X connection
    "GTK_IM_MODULE",  // which GTK module types; only xim reaches an input method here
    "PULSE_SERVER",   // the sound server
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

bool UsesIbusModule(const char* const* ours) {
  return Value(ours, "GTK_IM_MODULE") == "ibus";
}

std::map<std::string, std::string> IbusDaemonVariables(const char* const* ours,
                                                       const std::string& machine_id) {
  for (const char* name : {"IBUS_ADDRESS", "IBUS_ADDRESS_FILE"}) {
    const std::string value = Value(ours, name);
    if (!value.empty()) return {{name, value}};
  }
  // libibus: WAYLAND_DISPLAY as it is, else DISPLAY's host (or "unix") and display number.
  std::string host = "unix", number = Value(ours, "WAYLAND_DISPLAY");
  if (number.empty()) {
    const std::string display = Value(ours, "DISPLAY");
    const size_t colon = display.find(':');
    if (colon == std::string::npos) return {};
    if (colon > 0) host = display.substr(0, colon);
    number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  }
  std::string config = Value(ours, "XDG_CONFIG_HOME");
  if (config.empty() && !Value(ours, "HOME").empty()) config = Value(ours, "HOME") + "/.config";
  if (config.empty() || machine_id.empty() || number.empty()) return {};
  return {{"IBUS_ADDRESS_FILE", config + "/ibus/bus/" + machine_id + "-" + host + "-" + number}};
}

std::string LocalMachineId() {
  for (const char* file : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (std::getline(in, id) && !id.empty()) return id;
  }
  return std::string();
}

}  // namespace cefrt
