// The engine's command line: the runtime's own switches, and those of the process passed on.
#ifndef CEF_ENGINE_ENGINE_SWITCHES_H_
#define CEF_ENGINE_ENGINE_SWITCHES_H_

#include <map>
#include <string>
#include <vector>

namespace cefrt {

struct EngineConfig {
  std::string profile_dir;
  std::string user_agent;  // empty: the engine's own
  std::string locale;
  std::string accept_languages;
  bool no_sandbox = false;  // forced on as root, where the engine refuses to run sandboxed
  std::string app_url;      // the first page of the one chrome-less window
};

// Builds the engine's arguments (without argv[0]). |passed_on| are the process's own switches
// (name to value, empty value for a bare switch). Kept from the engine, by class rather than
// by a list of names: the runtime's own switches, and every switch that opens the engine to
// other processes, weakens or replaces its sandbox or launchers, loads code into it, weakens
// the web's security model, or puts its files outside the private directory. |dropped|, when
// given, receives those as "--name".
std::vector<std::string> MakeEngineArgs(const EngineConfig& config,
                                        const std::map<std::string, std::string>& passed_on,
                                        std::vector<std::string>* dropped = nullptr);

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_SWITCHES_H_
