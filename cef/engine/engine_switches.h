// The engine's command line: the runtime's own switches, and those of the process that a
// deployment may pass on.
#ifndef CEF_ENGINE_ENGINE_SWITCHES_H_
#define CEF_ENGINE_ENGINE_SWITCHES_H_

#include <string>
#include <utility>
#include <vector>

namespace cefrt {

// The process's switches as passed, name and value (empty for a bare switch), every copy of a
// repeated one, the last copy last.
using PassedSwitches = std::vector<std::pair<std::string, std::string>>;

struct EngineConfig {
  std::string profile_dir;
  std::string user_agent;  // empty: the engine's own
  std::string locale;
  std::string accept_languages;
  bool no_sandbox = false;  // forced on as root, where the engine refuses to run sandboxed
  std::string app_url;      // the first page of the one chrome-less window
};

// Builds the engine's arguments (without argv[0]). |passed_on| are the process's own switches.
// Only a short list of deployment switches goes on (where the network is, which certificate
// keys to trust, language, scale, GPU choices), the last copy of each, and of the feature lists
// only listed feature names, from every copy; everything else is kept from the engine.
// |dropped|, when given, receives what was kept, once for each copy: "--name", or
// "--name=Feature" for a feature kept from its list.
std::vector<std::string> MakeEngineArgs(const EngineConfig& config, const PassedSwitches& passed_on,
                                        std::vector<std::string>* dropped = nullptr);

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_SWITCHES_H_
