// Thread checks that hold in every build: a thread-id compare at each entry point, and a FATAL
// that names the entry point and the thread it must run on.
#ifndef CEF_BROWSER_THREADS_THREAD_CHECK_H_
#define CEF_BROWSER_THREADS_THREAD_CHECK_H_

#include "cef/browser/threads/task_loop.h"

namespace cefrt {

// Stops the process with "|where| must run on the |thread| thread" unless called on |loop|'s
// thread.
void RequireThread(const TaskLoop& loop, const char* thread, const char* where);

}  // namespace cefrt

#define CEFRT_REQUIRE_UI(loop) ::cefrt::RequireThread((loop), "UI", __PRETTY_FUNCTION__)
#define CEFRT_REQUIRE_IO(loop) ::cefrt::RequireThread((loop), "IO", __PRETTY_FUNCTION__)

#endif  // CEF_BROWSER_THREADS_THREAD_CHECK_H_
