// Routes each engine event by its session to the one browser it belongs to, on the thread its
// route names.
#ifndef CEF_BROWSER_TARGETS_EVENT_ROUTER_H_
#define CEF_BROWSER_TARGETS_EVENT_ROUTER_H_

#include <functional>
#include <memory>
#include <vector>

#include "cef/browser/targets/session_table.h"
#include "cef/browser/threads/task_loop.h"
#include "cef/devtools/connection.h"

namespace cefrt {

enum class RouteThread { kUi, kIo };

// One entry of an owner's event table: the method, the thread its handler runs on, and the
// handler, given the owner of the event's session. A new stream of events is one more entry
// in the owner's table.
struct EventRoute {
  const char* method;
  RouteThread thread;
  std::function<void(SessionOwner& owner, const devtools::Event& event)> handler;
};

class EventRouter {
 public:
  EventRouter(devtools::Connection& connection, const SessionTable& sessions, TaskLoop& ui,
              TaskLoop& io)
      : connection_(connection), sessions_(sessions), ui_(ui), io_(io) {}

  // Registers an owner's routes with the connection; before it starts.
  void Register(const std::vector<EventRoute>& routes);

 private:
  // Reader thread: finds the event's owner and posts the handler to its thread. Events of
  // sessions that belong to no owner, or of an owner closing by then, are dropped.
  void Deliver(const std::shared_ptr<const EventRoute>& route, const devtools::Event& event);

  devtools::Connection& connection_;
  const SessionTable& sessions_;
  TaskLoop& ui_;
  TaskLoop& io_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_EVENT_ROUTER_H_
