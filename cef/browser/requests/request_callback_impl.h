// The callback of an OnBeforeResourceLoad that answered RV_CONTINUE_ASYNC.
#ifndef CEF_BROWSER_REQUESTS_REQUEST_CALLBACK_IMPL_H_
#define CEF_BROWSER_REQUESTS_REQUEST_CALLBACK_IMPL_H_

#include <atomic>
#include <memory>
#include <string>

#include "cef/browser/threads/task_loop.h"
#include "include/cef_callback.h"

namespace cefrt {

class RequestInterceptor;

// Any thread; the first Continue or Cancel counts, later ones do nothing. A callback released
// unused cancels its request, as the framework's does.
class RequestCallbackImpl : public CefCallback {
 public:
  RequestCallbackImpl(std::weak_ptr<RequestInterceptor> interceptor, TaskLoop& io,
                      std::string request_id);
  ~RequestCallbackImpl() override;

  void Continue() override { Answer(true); }
  void Cancel() override { Answer(false); }
  // The handler answered at once: the callback has nothing left to do.
  void Disarm() { answered_ = true; }

 private:
  void Answer(bool allow);

  std::weak_ptr<RequestInterceptor> interceptor_;
  TaskLoop& io_;
  const std::string request_id_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(RequestCallbackImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_REQUESTS_REQUEST_CALLBACK_IMPL_H_
