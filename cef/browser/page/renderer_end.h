// How a page's renderer ended, as the engine's Target.targetCrashed tells it.
#ifndef CEF_BROWSER_PAGE_RENDERER_END_H_
#define CEF_BROWSER_PAGE_RENDERER_END_H_

#include <string>

#include "include/internal/cef_types.h"

namespace cefrt {

struct RendererEnd {
  cef_termination_status_t status;
  int error_code;           // the exit code, or the signal that ended the process
  std::string description;  // one line, e.g. "renderer killed (signal 9)"
};

// |status| is the engine's word ("killed", "crashed", "oom", "abnormal", ...); a word this
// runtime does not know is an abnormal end, named as the engine gave it.
RendererEnd ReadRendererEnd(const std::string& status, int error_code);

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_RENDERER_END_H_
