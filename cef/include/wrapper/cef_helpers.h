#ifndef CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
#define CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_

#include "include/base/cef_logging.h"
#include "include/cef_task.h"

// Thread checks for callbacks. A callback run on the wrong thread stops the process with a
// FATAL "Check failed" line, in every build: the compare of two thread ids costs nothing.
#define CEF_REQUIRE_UI_THREAD() CHECK(CefCurrentlyOn(TID_UI))
#define CEF_REQUIRE_IO_THREAD() CHECK(CefCurrentlyOn(TID_IO))

#endif  // CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
