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

// Whether |ours| picks ibus's own GTK module, which types only with the input method's bus
// (input_method_bus.h) as the engine's session bus.
bool UsesIbusModule(const char* const* ours);

// How that module finds the ibus daemon, as libibus looks for it: IBUS_ADDRESS or
// IBUS_ADDRESS_FILE of |ours| as they are, else IBUS_ADDRESS_FILE naming the daemon's address
// file in our own config directory (ibus/bus/<machine id>-<host>-<display>), which the engine,
// with a config directory of its own, would not find. Empty when no display is named.
std::map<std::string, std::string> IbusDaemonVariables(const char* const* ours,
                                                       const std::string& machine_id);

// This machine's D-Bus machine id, as libibus reads it; empty when there is none.
std::string LocalMachineId();

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_ENVIRONMENT_H_
