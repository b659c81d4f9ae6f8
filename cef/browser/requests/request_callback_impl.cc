#include "cef/browser/requests/request_callback_impl.h"

#include "cef/browser/requests/request_interceptor.h"

namespace cefrt {

RequestCallbackImpl::RequestCallbackImpl(std::weak_ptr<RequestInterceptor> interceptor,
                                         TaskLoop& io, std::string request_id)
    : interceptor_(std::move(interceptor)), io_(io), request_id_(std::move(request_id)) {}

RequestCallbackImpl::~RequestCallbackImpl() {
  Answer(false);
}

void RequestCallbackImpl::Answer(bool allow) {
  if (answered_.exchange(true)) return;
  // Only the interceptor's own copy of the callback knows whether the request still waits.
  if (interceptor_.expired()) return;
  io_.Post([interceptor = interceptor_, id = request_id_, allow] {
    if (auto self = interceptor.lock()) self->Resume(id, allow);
  });
}

}  // namespace cefrt
