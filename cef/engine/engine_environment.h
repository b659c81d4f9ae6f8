// The engine's environment: only what it needs to draw, type and speak, and what the runtime
// sets itself. Nothing else of the shell's environment reaches it: no module, preload, log
// or key variable can change what the engine loads, writes or talks to.
#ifndef CEF_ENGINE_ENGINE_ENVIRONMENT_H_
#define CEF_ENGINE_ENGINE_ENVIRONMENT_H_

#include <map>
#include <string>
#include <vector>

namespace cefrt {

// Whether a variable of the shell's environment may reach the engine.
bool PassesToEngine(const std::string& name);

// The engine's environment as "NAME=value" strings: the variables of |ours| (a null-ended
// array, as environ) that pass, with |runtime_set| on top. Without XAUTHORITY, the X
// authority file is looked for in our own HOME, since the engine's HOME is elsewhere.
std::vector<std::string> EngineEnvironment(const char* const* ours,
                                           const std::map<std::string, std::string>& runtime_set);

// A line for stderr when |ours| picks ibus's own GTK module, which types nothing in the
// engine (it would need the session bus as well); empty otherwise.
std::string InputMethodWarning(const char* const* ours);

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_ENVIRONMENT_H_
