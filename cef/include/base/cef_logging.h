#ifndef CEF_INCLUDE_BASE_CEF_LOGGING_H_
#define CEF_INCLUDE_BASE_CEF_LOGGING_H_

// Chromium-style logging and checks on top of cef_log():
//
//   LOG(INFO) << "text";        LOG(WARNING), LOG(ERROR), LOG(FATAL) (FATAL aborts)
//   LOG_IF(ERROR, cond) << ...; VLOG(1) << ...  (logged at severity -1)
//   CHECK(cond) << ...;         CHECK_EQ/NE/LT/LE/GT/GE(a, b) << ...
//   DCHECK*, DLOG*, NOTREACHED(): active only when DCHECK_IS_ON(), i.e. without NDEBUG (or with
//   DCHECK_ALWAYS_ON); otherwise they compile but neither evaluate nor log anything.
//
// Stream operands are only evaluated when the message is written. Check operands are evaluated
// exactly once. A failed CHECK_EQ(a, b) logs "Check failed: a == b (1 vs. 2)"; enums print as
// numbers and integers of mixed signedness compare by value (-1 < 0u holds).

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "include/internal/cef_logging_internal.h"

#if defined(NDEBUG) && !defined(DCHECK_ALWAYS_ON)
#define DCHECK_IS_ON() 0
#else
#define DCHECK_IS_ON() 1
#endif

namespace cef {
namespace logging {

// The severities cef_log() takes. Verbose level n is -n; a minimum level above FATAL (such as
// LOG_NUM_SEVERITIES) silences everything but FATAL.
typedef int LogSeverity;
constexpr LogSeverity LOG_VERBOSE = -1;
constexpr LogSeverity LOG_INFO = 0;
constexpr LogSeverity LOG_WARNING = 1;
constexpr LogSeverity LOG_ERROR = 2;
constexpr LogSeverity LOG_FATAL = 3;
constexpr LogSeverity LOG_NUM_SEVERITIES = 4;

inline bool ShouldCreateLogMessage(LogSeverity severity) {
  return severity >= LOG_FATAL || severity >= cef_get_min_log_level();
}

// Collects one message and hands it to cef_log() when destroyed.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  // A failed check: FATAL, starting with "Check failed: " + |failure|.
  LogMessage(const char* file, int line, const std::string& failure);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Turns "stream << ..." into void so it can sit in a conditional expression. & binds looser
// than << and tighter than ?:.
class LogMessageVoidify {
 public:
  void operator&(std::ostream&) {}
};

// The result of a comparison check: true when it passed, else it carries the failure text.
class CheckOpResult {
 public:
  CheckOpResult() = default;
  explicit CheckOpResult(std::string failure) : failed_(true), failure_(std::move(failure)) {}
  explicit operator bool() const { return !failed_; }
  const std::string& failure() const { return failure_; }

 private:
  bool failed_ = false;
  std::string failure_;
};

template <typename T, typename = void>
struct IsStreamable : std::false_type {};
template <typename T>
struct IsStreamable<
    T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <typename T>
void WriteCheckOpValue(std::ostream& os, const T& v) {
  if constexpr (std::is_enum_v<T>) {
    // Unary + promotes char-based enums so they print as numbers too.
    os << +static_cast<std::underlying_type_t<T>>(v);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    os << "nullptr";
  } else if constexpr (IsStreamable<T>::value) {
    os << v;
  } else {
    os << "(unprintable value)";
  }
}

template <typename T1, typename T2>
CheckOpResult MakeCheckOpFailure(const T1& v1, const T2& v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (";
  WriteCheckOpValue(ss, v1);
  ss << " vs. ";
  WriteCheckOpValue(ss, v2);
  ss << ")";
  return CheckOpResult(ss.str());
}

// True when T1 and T2 are integers (not bool) of different signedness; such pairs are compared
// by value instead of through the usual arithmetic conversions.
template <typename T1, typename T2>
constexpr bool kMixedSignedness =
    std::is_integral_v<T1>&& std::is_integral_v<T2> && !std::is_same_v<T1, bool> &&
    !std::is_same_v<T2, bool> && std::is_signed_v<T1> != std::is_signed_v<T2>;

template <typename T1, typename T2>
constexpr bool SafeEq(const T1& a, const T2& b) {
  if constexpr (kMixedSignedness<T1, T2>) {
    if constexpr (std::is_signed_v<T1>) {
      return a >= 0 && static_cast<std::make_unsigned_t<T1>>(a) == b;
    } else {
      return b >= 0 && a == static_cast<std::make_unsigned_t<T2>>(b);
    }
  } else {
    return a == b;
  }
}

template <typename T1, typename T2>
constexpr bool SafeLt(const T1& a, const T2& b) {
  if constexpr (kMixedSignedness<T1, T2>) {
    if constexpr (std::is_signed_v<T1>) {
      return a < 0 || static_cast<std::make_unsigned_t<T1>>(a) < b;
    } else {
      return b >= 0 && a < static_cast<std::make_unsigned_t<T2>>(b);
    }
  } else {
    return a < b;
  }
}

// The other orderings use their own operators for ordinary types, so NaN and types with only
// some operators behave as written.
#define CEF_DEFINE_CHECK_OP_IMPL(name, op, mixed)                                  \
  template <typename T1, typename T2>                                              \
  CheckOpResult Check##name##Impl(const T1& v1, const T2& v2, const char* names) { \
    bool ok;                                                                       \
    if constexpr (kMixedSignedness<T1, T2>) {                                      \
      ok = (mixed);                                                                \
    } else {                                                                       \
      ok = (v1 op v2);                                                             \
    }                                                                              \
    if (ok) return CheckOpResult();                                                \
    return MakeCheckOpFailure(v1, v2, names);                                      \
  }
CEF_DEFINE_CHECK_OP_IMPL(EQ, ==, SafeEq(v1, v2))
CEF_DEFINE_CHECK_OP_IMPL(NE, !=, !SafeEq(v1, v2))
CEF_DEFINE_CHECK_OP_IMPL(LT, <, SafeLt(v1, v2))
CEF_DEFINE_CHECK_OP_IMPL(LE, <=, !SafeLt(v2, v1))
CEF_DEFINE_CHECK_OP_IMPL(GT, >, SafeLt(v2, v1))
CEF_DEFINE_CHECK_OP_IMPL(GE, >=, !SafeLt(v1, v2))
#undef CEF_DEFINE_CHECK_OP_IMPL

}  // namespace logging
}  // namespace cef

#define CEF_LAZY_STREAM(stream, condition) \
  !(condition) ? (void)0 : ::cef::logging::LogMessageVoidify() & (stream)

#define CEF_LOG_STREAM_AT(severity) \
  ::cef::logging::LogMessage(__FILE__, __LINE__, (severity)).stream()

#define LOG_IS_ON(severity) (::cef::logging::ShouldCreateLogMessage(::cef::logging::LOG_##severity))
#define VLOG_IS_ON(verbose_level) (::cef::logging::ShouldCreateLogMessage(-(verbose_level)))

#define LOG(severity) \
  CEF_LAZY_STREAM(CEF_LOG_STREAM_AT(::cef::logging::LOG_##severity), LOG_IS_ON(severity))
#define LOG_IF(severity, condition)                                  \
  CEF_LAZY_STREAM(CEF_LOG_STREAM_AT(::cef::logging::LOG_##severity), \
                  LOG_IS_ON(severity) && (condition))
#define VLOG(verbose_level) \
  CEF_LAZY_STREAM(CEF_LOG_STREAM_AT(-(verbose_level)), VLOG_IS_ON(verbose_level))

#define CHECK(condition)                                       \
  CEF_LAZY_STREAM(CEF_LOG_STREAM_AT(::cef::logging::LOG_FATAL) \
                      << "Check failed: " #condition << ". ",  \
                  !(condition))

// switch (0) makes the whole macro one statement, so a following "else" cannot bind to the if
// inside it.
#define CEF_CHECK_OP(name, op, val1, val2)                                                \
  switch (0)                                                                              \
  case 0:                                                                                 \
  default:                                                                                \
    if (const ::cef::logging::CheckOpResult cef_check_op_result_ =                        \
            ::cef::logging::Check##name##Impl((val1), (val2), #val1 " " #op " " #val2)) { \
    } else                                                                                \
      ::cef::logging::LogMessage(__FILE__, __LINE__, cef_check_op_result_.failure()).stream()

#define CHECK_EQ(val1, val2) CEF_CHECK_OP(EQ, ==, val1, val2)
#define CHECK_NE(val1, val2) CEF_CHECK_OP(NE, !=, val1, val2)
#define CHECK_LT(val1, val2) CEF_CHECK_OP(LT, <, val1, val2)
#define CHECK_LE(val1, val2) CEF_CHECK_OP(LE, <=, val1, val2)
#define CHECK_GT(val1, val2) CEF_CHECK_OP(GT, >, val1, val2)
#define CHECK_GE(val1, val2) CEF_CHECK_OP(GE, >=, val1, val2)

#if DCHECK_IS_ON()

#define DLOG(severity) LOG(severity)
#define DLOG_IF(severity, condition) LOG_IF(severity, condition)
#define DVLOG(verbose_level) VLOG(verbose_level)
#define DCHECK(condition) CHECK(condition)
#define DCHECK_EQ(val1, val2) CHECK_EQ(val1, val2)
#define DCHECK_NE(val1, val2) CHECK_NE(val1, val2)
#define DCHECK_LT(val1, val2) CHECK_LT(val1, val2)
#define DCHECK_LE(val1, val2) CHECK_LE(val1, val2)
#define DCHECK_GT(val1, val2) CHECK_GT(val1, val2)
#define DCHECK_GE(val1, val2) CHECK_GE(val1, val2)

#else  // DCHECK_IS_ON()

// Still compiled, so the code inside keeps building, but never run.
#define CEF_EAT_STATEMENT \
  switch (0)              \
  case 0:                 \
  default:                \
    if (true) {           \
    } else

#define DLOG(severity) CEF_EAT_STATEMENT LOG(severity)
#define DLOG_IF(severity, condition) CEF_EAT_STATEMENT LOG_IF(severity, condition)
#define DVLOG(verbose_level) CEF_EAT_STATEMENT VLOG(verbose_level)
#define DCHECK(condition) CEF_EAT_STATEMENT CHECK(condition)
#define DCHECK_EQ(val1, val2) CEF_EAT_STATEMENT CHECK_EQ(val1, val2)
#define DCHECK_NE(val1, val2) CEF_EAT_STATEMENT CHECK_NE(val1, val2)
#define DCHECK_LT(val1, val2) CEF_EAT_STATEMENT CHECK_LT(val1, val2)
#define DCHECK_LE(val1, val2) CEF_EAT_STATEMENT CHECK_LE(val1, val2)
#define DCHECK_GT(val1, val2) CEF_EAT_STATEMENT CHECK_GT(val1, val2)
#define DCHECK_GE(val1, val2) CEF_EAT_STATEMENT CHECK_GE(val1, val2)

#endif  // DCHECK_IS_ON()

#define NOTREACHED() DCHECK(false)

#endif  // CEF_INCLUDE_BASE_CEF_LOGGING_H_
