/*
 * Subscribes each route to its engine method, then looks up the event's browser on arrival and
 * posts the handler with its own copy of the event.
 */
#include "cef/browser/targets/event_router.h"

#include "cef/browser/page/browser_impl.h"

namespace cefrt {

void EventRouter::Register(const std::vector<EventRoute>& routes) {
  for (const EventRoute& entry : routes) {
    // Copied to shared ownership, so the caller's table may go while the subscription and posted
    // tasks still use the route.
    auto route = std::make_shared<const EventRoute>(entry);
    connection_.On(route->method,
                   [this, route](const devtools::Event& event) { Deliver(route, event); });
  }
}

void EventRouter::Deliver(const std::shared_ptr<const EventRoute>& route,
                          const devtools::Event& event) {
  CefRefPtr<BrowserImpl> browser = sessions_.OwnerOf(event.session_id);
  if (!browser) return;
  TaskLoop& loop = route->thread == RouteThread::kIo ? io_ : ui_;
  // A closing browser takes no more events: checked when the handler would run.
  loop.Post([browser, route, event] {
    if (!browser->closing()) route->handler(*browser, event);
  });
}

}  // namespace cefrt
