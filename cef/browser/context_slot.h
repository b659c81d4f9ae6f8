// The one place where the process functions and the API's static functions reach the
// runtime's context: the framework's single-instance rule, and nothing else global.
#ifndef CEF_BROWSER_CONTEXT_SLOT_H_
#define CEF_BROWSER_CONTEXT_SLOT_H_

#include <memory>

namespace cefrt {

class BrowserContext;

// CefInitialize puts the context in and CefShutdown takes it out, on the main thread; any
// thread may look. A caller holds what Get returns for as long as it uses it.
class ContextSlot {
 public:
  static void Put(std::shared_ptr<BrowserContext> context);
  static std::shared_ptr<BrowserContext> Take();
  static std::shared_ptr<BrowserContext> Get();
};

}  // namespace cefrt

#endif  // CEF_BROWSER_CONTEXT_SLOT_H_
