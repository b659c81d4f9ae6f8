#ifndef CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
#define CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_

// Severities here are the logging ones of include/base/cef_logging.h: INFO 0, WARNING 1,
// ERROR 2, FATAL 3, and -n for verbose level n. (The LOGSEVERITY_* values of CefSettings in
// cef_types.h are a different scale.)

#ifdef __cplusplus
extern "C" {
#endif

// Messages below this severity are dropped; FATAL ones are always written.
int cef_get_min_log_level(void);

// Writes one line "[PID:TID:MMDD/HHMMSS.uuuuuu:SEVERITY:file(LINE)] message" to stderr, where
// file is the basename of |file|. At FATAL (3) the process then aborts.
void cef_log(const char* file, int line, int severity, const char* message);

#ifdef __cplusplus
}
#endif

#endif  // CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
