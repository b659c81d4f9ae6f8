#ifndef CEF_COMMON_LOGGING_SETTINGS_H_
#define CEF_COMMON_LOGGING_SETTINGS_H_

namespace cefrt {

// Sets the severity below which cef_log() drops messages, on the scale of
// include/base/cef_logging.h (cef::logging::LOG_INFO, the default, is 0; VLOG(n) is -n).
// FATAL messages are written whatever the level. Any thread.
void SetMinLogLevel(int level);

// Work that must run on the FATAL path after the message is written and before the process
// aborts: the engine layer ends the engine and removes its private directory there.
struct FatalHook {
  void (*run)(void* data);
  void* data;
};
// Installs |hook| (kept by the caller until cleared); it runs at most once. Any thread.
void SetFatalHook(const FatalHook* hook);
// Removes |hook| if it is the one installed. Any thread.
void ClearFatalHook(const FatalHook* hook);

}  // namespace cefrt

#endif  // CEF_COMMON_LOGGING_SETTINGS_H_
