// What the runtime takes from the client's settings, checked before anything starts.
#ifndef CEF_BROWSER_SETTINGS_CHECK_H_
#define CEF_BROWSER_SETTINGS_CHECK_H_

#include <map>
#include <string>

#include "cef/engine/engine_switches.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"

namespace cefrt {

// Empty when this runtime can honour |settings|; else one line saying what to change.
std::string SettingsError(const CefSettings& settings);

// The settings' log severity on the scale of SetMinLogLevel.
int MinLogLevel(cef_log_severity_t severity);

// The switches of |command_line|, every copy of a repeated one (the last copy last).
PassedSwitches SwitchesOf(CefRefPtr<CefCommandLine> command_line);

}  // namespace cefrt

#endif  // CEF_BROWSER_SETTINGS_CHECK_H_
