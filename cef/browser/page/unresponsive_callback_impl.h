// The answer to one "unresponsive" notice of a browser.
#ifndef CEF_BROWSER_PAGE_UNRESPONSIVE_CALLBACK_IMPL_H_
#define CEF_BROWSER_PAGE_UNRESPONSIVE_CALLBACK_IMPL_H_

#include <atomic>
#include <cstdint>

#include "include/cef_unresponsive_process_callback.h"

namespace cefrt {

class BrowserImpl;

// Any thread: the answer goes to the browser on the UI thread, which drops it when the notice
// it answers is no longer the current one (the renderer responded or ended meanwhile).
class UnresponsiveCallbackImpl : public CefUnresponsiveProcessCallback {
 public:
  UnresponsiveCallbackImpl(CefRefPtr<BrowserImpl> browser, uint64_t notice)
      : browser_(browser), notice_(notice) {}

  void Wait() override { Answer(/*terminate=*/false); }
  void Terminate() override { Answer(/*terminate=*/true); }

 private:
  void Answer(bool terminate);

  const CefRefPtr<BrowserImpl> browser_;
  const uint64_t notice_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(UnresponsiveCallbackImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_UNRESPONSIVE_CALLBACK_IMPL_H_
