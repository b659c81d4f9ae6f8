// The engine's frame and load events of one browser, turned into its frame objects and the
// client's load and display callbacks.
#ifndef CEF_BROWSER_PAGE_FRAME_EVENTS_H_
#define CEF_BROWSER_PAGE_FRAME_EVENTS_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cef/browser/hooks/page_observer_hook.h"
#include "cef/browser/page/frame_impl.h"
#include "cef/browser/page/page_title.h"
#include "cef/browser/targets/event_router.h"
#include "cef/devtools/events.h"
#include "cef/devtools/protocol.h"

namespace cefrt {

class BrowserImpl;

// UI thread. Events of every session of the browser arrive here (the router has already
// found the browser by session). Callbacks reach the client only once the browser is
// created, and never for the engine's placeholder page. The frames themselves are the session
// table's, which the engine's frame events have changed on the reader thread already.
class FrameEvents {
 public:
  FrameEvents(BrowserImpl* browser, std::string placeholder_url);

  // The execution-context events, to each browser's frame events. (A commit and a lifecycle
  // event come by way of the browser, whose main frame and loading state they change first.)
  static std::vector<EventRoute> Routes();

  // A document committed in a frame: OnLoadStart (and OnAddressChange).
  void OnFrameNavigated(const devtools::FrameNavigated& navigated);
  // "load" in a frame: OnLoadEnd with its document's HTTP status.
  void OnLifecycleEvent(const devtools::LifecycleEvent& lifecycle);
  void OnContextCreated(const std::string& session_id,
                        const devtools::ExecutionContextCreated& created);
  void OnContextDestroyed(const std::string& session_id,
                          const devtools::ExecutionContextDestroyed& destroyed);
  void OnContextsCleared(const std::string& session_id);
  // The same, for a caller that has not parsed the event.
  void OnPageReport(const std::string& session_id, const PageReport& report);
  // The engine's title of the page target.
  void OnEngineTitle(const std::string& title, const std::string& url);
  // A session of the browser went; its worlds go with it.
  void OnSessionGone(const std::string& session_id);
  // Whether the frame shows a document this browser reports whose HTTP status has not come.
  bool AwaitsStatus(const std::string& frame_id) const;

 private:
  using ContextKey = std::pair<std::string, int>;  // session, execution context

  bool Reporting() const;
  void ReportTitle();
  // A form of a secure page refused for going out in the clear: a load error of its frame.
  void ReportInsecureForm(CefRefPtr<FrameImpl> frame, const std::string& url);

  BrowserImpl* const browser_;
  const std::string placeholder_url_;
  PageTitle title_;
  std::map<ContextKey, std::string> observer_contexts_;  // -> frame id
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_FRAME_EVENTS_H_
