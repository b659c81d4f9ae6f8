// The values of the deployment switches that reach the engine, checked before it starts: the
// engine takes a bad value silently (a language with a line break stops every request, a huge
// scale factor leaves no window), so the shell refuses it with one line instead.
#ifndef CEF_ENGINE_SWITCH_VALUES_H_
#define CEF_ENGINE_SWITCH_VALUES_H_

#include <string>

#include "cef/engine/engine_switches.h"

namespace cefrt {

// What is wrong with the value of the deployment switch |name| (as "--name=value: why"), or
// "" when it is fine. Switches that never reach the engine are not checked here.
std::string SwitchValueError(const std::string& name, const std::string& value);

// The first of |passed_on| (every copy) whose value SwitchValueError refuses, or "".
std::string DeploymentValuesError(const PassedSwitches& passed_on);

}  // namespace cefrt

#endif  // CEF_ENGINE_SWITCH_VALUES_H_
