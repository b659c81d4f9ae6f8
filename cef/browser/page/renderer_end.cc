#include "cef/browser/page/renderer_end.h"

#include "cef/common/complain.h"

namespace cefrt {

namespace {

struct KnownEnd {
  const char* word;
  cef_termination_status_t status;
  const char* description;
  bool by_signal;  // the engine's error code is the signal's number
};

// The engine's words for its termination states on Linux.
constexpr KnownEnd kKnownEnds[] = {
    {"killed", TS_PROCESS_WAS_KILLED, "renderer killed", true},
    {"crashed", TS_PROCESS_CRASHED, "renderer crashed", true},
    {"oom", TS_PROCESS_OOM, "renderer out of memory", false},
    {"abnormal", TS_ABNORMAL_TERMINATION, "renderer exited abnormally", false},
    {"launch failed", TS_LAUNCH_FAILED, "renderer failed to start", false},
    {"integrity failure", TS_INTEGRITY_FAILURE, "renderer failed its code integrity check", false},
};

}  // namespace

RendererEnd ReadRendererEnd(const std::string& status, int error_code) {
  for (const KnownEnd& known : kKnownEnds) {
    if (status != known.word) continue;
    const std::string detail = known.by_signal ? "signal " : "code ";
    return {known.status, error_code,
            std::string(known.description) + " (" + detail + std::to_string(error_code) + ")"};
  }
  return {TS_ABNORMAL_TERMINATION, error_code,
          "renderer ended: " + PrintableExcerpt(status, 40) + " (code " +
              std::to_string(error_code) + ")"};
}

}  // namespace cefrt
