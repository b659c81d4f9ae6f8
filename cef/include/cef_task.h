#ifndef CEF_INCLUDE_CEF_TASK_H_
#define CEF_INCLUDE_CEF_TASK_H_

#include <cstdint>

#include "include/cef_base.h"
#include "include/internal/cef_types.h"

// A unit of work posted to one of the runtime's threads.
class CefTask : public virtual CefBaseRefCounted {
 public:
  // Called on the thread the task was posted to.
  virtual void Execute() = 0;
};

// True when called on the named thread. This runtime has a UI thread (the main thread inside
// CefRunMessageLoop) and an IO thread; the other ids are never current.
bool CefCurrentlyOn(cef_thread_id_t thread_id);

// Posts |task| to the named thread. Returns false for a thread this runtime does not have or
// after the thread has stopped. Callable from any thread.
bool CefPostTask(cef_thread_id_t thread_id, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(cef_thread_id_t thread_id, CefRefPtr<CefTask> task, int64_t delay_ms);

#endif  // CEF_INCLUDE_CEF_TASK_H_
