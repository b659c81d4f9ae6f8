// The page's renderer as a browser's client sees it: the hang watch's findings as
// OnRenderProcessUnresponsive (with a callback that ends the renderer) and
// OnRenderProcessResponsive, and the renderer's end as OnRenderProcessTerminated.
#ifndef CEF_BROWSER_PAGE_RENDERER_HEALTH_H_
#define CEF_BROWSER_PAGE_RENDERER_HEALTH_H_

#include <cstdint>
#include <string>

#include "cef/browser/page/hang_watch.h"

namespace cefrt {

class BrowserImpl;

// UI thread; owned by its browser.
class RendererHealth {
 public:
  explicit RendererHealth(BrowserImpl& browser);
  RendererHealth(const RendererHealth&) = delete;
  RendererHealth& operator=(const RendererHealth&) = delete;

  // The watch runs from the browser's creation to its close.
  void Start() { hang_watch_.Start(); }
  void Stop() { hang_watch_.Stop(); }
  // The client's answer to the unresponsive notice |notice|: ends the renderer or waits again.
  void OnUnresponsiveAnswer(uint64_t notice, bool terminate);
  // The engine says the renderer ended: |status| is its word for how ("killed", "crashed",
  // ...), |error_code| the exit code or signal. Told to the client once per end.
  void OnEnded(const std::string& status, int error_code);

 private:
  HangWatch::Hooks HangHooks();
  void TellUnresponsive();
  void TellResponsive();
  // Ends the renderer, which the engine then reports ended like any crash.
  void EndRenderer();
  // The renderer asked to end after |ends_before| ends has not ended: its processes are
  // killed.
  void KillIfNotEnded(uint64_t ends_before);

  BrowserImpl& browser_;
  HangWatch hang_watch_;
  uint64_t notice_ = 0;         // the current unresponsive notice; bumped when it is over
  uint64_t renderer_ends_ = 0;  // renderer ends seen
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_RENDERER_HEALTH_H_
