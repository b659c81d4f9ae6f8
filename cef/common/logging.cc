/*
 * Writes log messages to stderr in Chromium's line layout and ends the process on a FATAL one. A
 * LogMessage gathers text in its stream, and its destructor hands the result to cef_log, which
 * filters by severity, builds one line and writes it. After a FATAL line the installed hook runs,
 * then abort() is called. The threshold and the hook pointer are process-wide atomics, so they can
 * be changed while other threads log.
 */
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cef/common/complain.h"
#include "cef/common/logging_settings.h"
#include "include/base/cef_logging.h"

namespace {

using namespace cef::logging;

std::atomic<int> g_min_log_level{LOG_INFO};
std::atomic<const cefrt::FatalHook*> g_fatal_hook{nullptr};

const char* Basename(const char* path) {
  if (!path) return "";
  const char* slash = std::strrchr(path, '/');
#if defined(_WIN32)
  const char* backslash = std::strrchr(path, '\\');
  // Both separators can occur in one Windows path, and the later one wins: "a\b/c.cc" gives
  // "c.cc".
  if (backslash && (!slash || backslash > slash)) slash = backslash;
#endif
  return slash ? slash + 1 : path;
}

// "[pid:tid:MMDD/hhmmss.uuuuuu:" as Chromium starts a log line.
std::string LinePrefix() {
  char prefix[128];
#if defined(_WIN32)
  SYSTEMTIME local;
  GetLocalTime(&local);
  // The clock gives milliseconds, so they are scaled to fill the six-digit fraction: 7 ms prints
  // as 007000.
  std::snprintf(prefix, sizeof(prefix),
                "[%lu:%lu:%02d%02d/%02d%02d%02d.%06ld:", GetCurrentProcessId(),
                GetCurrentThreadId(), local.wMonth, local.wDay, local.wHour, local.wMinute,
                local.wSecond, local.wMilliseconds * 1000L);
#else
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  const time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  // tm_mon counts from 0, hence the + 1: January prints as 01.
  std::snprintf(prefix, sizeof(prefix), "[%d:%ld:%02d%02d/%02d%02d%02d.%06ld:", getpid(),
                static_cast<long>(syscall(SYS_gettid)), local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, static_cast<long>(tv.tv_usec));
#endif
  return prefix;
}

std::string SeverityName(int severity) {
  switch (severity) {
    case LOG_INFO:
      return "INFO";
    case LOG_WARNING:
      return "WARNING";
    case LOG_ERROR:
      return "ERROR";
    case LOG_FATAL:
      return "FATAL";
    default:
      // Verbose levels are shown as Chromium does, VLOG(2) as VERBOSE2.
      return severity < 0 ? "VERBOSE" + std::to_string(-static_cast<long long>(severity))
                          : "UNKNOWN";
  }
}

}  // namespace

extern "C" int cef_get_min_log_level(void) {
  return g_min_log_level.load(std::memory_order_relaxed);
}

extern "C" void cef_log(const char* file, int line, int severity, const char* message) {
  // FATAL passes whatever the threshold is, because the abort below must not depend on the log
  // level. At the default level 0 a VLOG(1) message, severity -1, is dropped; at level -1 it is
  // written.
  if (severity < LOG_FATAL && severity < cef_get_min_log_level()) return;

  std::string out = LinePrefix();
  out += SeverityName(severity);
  out += ':';
  out += Basename(file);
  out += '(';
  out += std::to_string(line);
  out += ")] ";
  if (message) out += message;
  // One line per message: do not double a newline the caller already ended with.
  if (out.back() != '\n') out += '\n';
  cefrt::WriteToStderr(out);

  if (severity == LOG_FATAL) {
    // Taken out first, so that a failure inside the hook cannot run it again.
    if (const cefrt::FatalHook* hook = g_fatal_hook.exchange(nullptr)) hook->run(hook->data);
    std::abort();
  }
}

namespace cefrt {

void SetMinLogLevel(int level) {
  g_min_log_level.store(level, std::memory_order_relaxed);
}

void SetFatalHook(const FatalHook* hook) {
  // A new hook replaces the one before it. Just the pointer is stored, not a copy of the struct.
  g_fatal_hook.store(hook);
}

void ClearFatalHook(const FatalHook* hook) {
  // If another hook is installed, or a FATAL message has already taken this one, the exchange
  // fails and changes nothing but the local parameter.
  g_fatal_hook.compare_exchange_strong(hook, nullptr);
}

}  // namespace cefrt

namespace cef {
namespace logging {

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::LogMessage(const char* file, int line, const std::string& failure)
    : file_(file), line_(line), severity_(LOG_FATAL) {
  // Goes into the stream first, so that whatever the caller streams follows the failed condition.
  stream_ << "Check failed: " << failure;
}

LogMessage::~LogMessage() {
  // The temporary string lives until cef_log returns, so the pointer stays valid for the whole
  // call.
  cef_log(file_, line_, severity_, stream_.str().c_str());
}

}  // namespace logging
}  // namespace cef
