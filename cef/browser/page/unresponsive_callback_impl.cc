#include "cef/browser/page/unresponsive_callback_impl.h"

#include "cef/browser/page/browser_impl.h"

namespace cefrt {

void UnresponsiveCallbackImpl::Answer(bool terminate) {
  if (answered_.exchange(true)) return;
  CefRefPtr<BrowserImpl> browser = browser_;
  const uint64_t notice = notice_;
  browser->services().ui.Post(
      [browser, notice, terminate] { browser->OnUnresponsiveAnswer(notice, terminate); });
}

}  // namespace cefrt
