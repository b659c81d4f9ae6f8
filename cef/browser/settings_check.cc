/*
 * Refuses settings the runtime cannot honour, puts the client's log severity on a numeric scale,
 * and flattens a command line into name and value pairs. The functions share no state.
 */
#include "cef/browser/settings_check.h"

#include "cef/common/command_line_impl.h"

namespace cefrt {

std::string SettingsError(const CefSettings& settings) {
  // Checked before any other field: with a struct of another size, the fields read below may lie
  // at other offsets.
  if (settings.size != sizeof(CefSettings)) {
    return "CefSettings.size is " + std::to_string(settings.size) + ", expected " +
           std::to_string(sizeof(CefSettings)) + "; rebuild against this runtime's headers";
  }
  if (settings.multi_threaded_message_loop || settings.external_message_pump) {
    return "this runtime runs the message loop on the main thread only; leave "
           "multi_threaded_message_loop and external_message_pump at 0";
  }
  if (settings.windowless_rendering_enabled) {
    return "this runtime has no windowless rendering; leave windowless_rendering_enabled at 0";
  }
  if (settings.remote_debugging_port != 0) {
    return "this runtime never opens a debugging port; leave remote_debugging_port at 0";
  }
  if (!settings.cache_path.empty()) {
    return "this runtime keeps profiles in memory only; leave cache_path empty";
  }
  return std::string();
}

int MinLogLevel(cef_log_severity_t severity) {
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      return -1;
    case LOGSEVERITY_WARNING:
      return 1;
    case LOGSEVERITY_ERROR:
      return 2;
    case LOGSEVERITY_FATAL:
      return 3;
    case LOGSEVERITY_DISABLE:
      return 4;
    // Severities not listed, unknown values included, give 0, between verbose at -1 and warning at
    // 1.
    default:
      return 0;
  }
}

PassedSwitches SwitchesOf(CefRefPtr<CefCommandLine> command_line) {
  // A null command line fails this cast too and reaches the null check below.
  if (auto* ours = dynamic_cast<CommandLineImpl*>(command_line.get())) return ours->SwitchCopies();
  PassedSwitches out;
  if (!command_line) return out;
  // The map holds one value per name, so another implementation yields a repeated switch once.
  CefCommandLine::SwitchMap switches;
  command_line->GetSwitches(switches);
  for (const auto& [name, value] : switches) out.emplace_back(name.ToString(), value.ToString());
  return out;
}

}  // namespace cefrt
