// A browser's commits and lifecycle events, in the order the engine sent them: its main frame,
// its loading state (OnLoadingStateChange), its first document, and the history reset that
// keeps the placeholder out of reach of Back. A load waits until the reports its document made
// before it (its HTTP status among them) have come; later commits and lifecycle events wait
// behind it.
#ifndef CEF_BROWSER_PAGE_PAGE_LOADS_H_
#define CEF_BROWSER_PAGE_PAGE_LOADS_H_

#include <atomic>
#include <deque>
#include <string>

#include "cef/devtools/events.h"

namespace cefrt {

class BrowserImpl;

// UI thread, but for the two atomics, which any thread may read. Owned by its browser.
class PageLoads {
 public:
  explicit PageLoads(BrowserImpl& browser) : browser_(browser) {}
  PageLoads(const PageLoads&) = delete;
  PageLoads& operator=(const PageLoads&) = delete;

  void OnFrameNavigated(const devtools::Event& event);
  void OnLifecycleEvent(const devtools::Event& event);

  bool loading() const { return loading_.load(); }
  bool has_document() const { return has_document_.load(); }

 private:
  bool FromPage(const std::string& session_id) const;
  // Queues |event| behind a load that waits for its reports; false when none waits.
  bool HeldBack(const devtools::Event& event);
  void TakeLifecycleEvent(const std::string& session_id, const devtools::LifecycleEvent& lifecycle);
  void TakeHeldEvents();
  void ReportLoadingState(bool loading);

  BrowserImpl& browser_;
  std::string main_frame_id_;
  bool lifecycle_held_ = false;
  std::deque<devtools::Event> held_events_;  // commits and lifecycle events
  bool history_reset_pending_ = false;
  std::atomic<bool> loading_{false};
  std::atomic<bool> has_document_{false};
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_PAGE_LOADS_H_
