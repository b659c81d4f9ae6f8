/*
 * Compares the calling thread with the loop's current owner and ends the process on a mismatch.
 */
#include "cef/browser/threads/thread_check.h"

#include "include/base/cef_logging.h"

namespace cefrt {

void RequireThread(const TaskLoop& loop, const char* thread, const char* where) {
  if (loop.RunsOnCurrentThread()) return;
  LOG(FATAL) << where << " must run on the " << thread << " thread";
}

}  // namespace cefrt
