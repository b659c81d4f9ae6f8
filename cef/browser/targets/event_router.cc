/*
 * Hooks each route to the connection, finds the owner of an event's session as the event arrives,
 * and posts the handler to the UI or IO loop.
 */
#include "cef/browser/targets/event_router.h"

namespace cefrt {

void EventRouter::Register(const std::vector<EventRoute>& routes) {
  for (const EventRoute& entry : routes) {
    // One shared copy serves the callback and its posted tasks, so the caller's vector need not
    // outlive this call.
    auto route = std::make_shared<const EventRoute>(entry);
    connection_.On(route->method,
                   [this, route](const devtools::Event& event) { Deliver(route, event); });
  }
}

void EventRouter::Deliver(const std::shared_ptr<const EventRoute>& route,
                          const devtools::Event& event) {
  CefRefPtr<SessionOwner> owner = sessions_.OwnerOf(event.session_id);
  if (!owner) return;
  TaskLoop& loop = route->thread == RouteThread::kIo ? io_ : ui_;
  // A closing owner takes no more events: checked when the handler would run.
  loop.Post([owner, route, event] {
    if (owner->TakesEvents()) route->handler(*owner, event);
  });
}

}  // namespace cefrt
