#include "cef/browser/targets/event_router.h"

#include "cef/browser/page/browser_impl.h"

namespace cefrt {

void EventRouter::Register(const std::vector<EventRoute>& routes) {
  for (const EventRoute& route : routes) {
    connection_.On(route.method,
                   [this, route](const devtools::Event& event) { Deliver(route, event); });
  }
}

void EventRouter::Deliver(const EventRoute& route, const devtools::Event& event) {
  CefRefPtr<BrowserImpl> browser = sessions_.OwnerOf(event.session_id);
  if (!browser) return;
  TaskLoop& loop = route.thread == RouteThread::kIo ? io_ : ui_;
  auto handler = route.handler;
  loop.Post([browser, handler, event] { (browser.get()->*handler)(event); });
}

}  // namespace cefrt
