#ifndef CEF_COMMON_LOGGING_SETTINGS_H_
#define CEF_COMMON_LOGGING_SETTINGS_H_

namespace cefrt {

// Sets the severity below which cef_log() drops messages, on the scale of
// include/base/cef_logging.h (cef::logging::LOG_INFO, the default, is 0; VLOG(n) is -n).
// FATAL messages are written whatever the level. Any thread.
void SetMinLogLevel(int level);

}  // namespace cefrt

#endif  // CEF_COMMON_LOGGING_SETTINGS_H_
