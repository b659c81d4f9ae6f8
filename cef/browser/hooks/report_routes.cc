/*
 * Indexes the hooks' routes by binding name once, then looks up each event's binding to call that
 * route's taker.
 */
#include "cef/browser/hooks/report_routes.h"

namespace cefrt {

ReportRoutes::ReportRoutes(const std::vector<ReportRoute>& routes) {
  // Of two routes with the same binding, emplace keeps the first.
  for (const ReportRoute& route : routes) by_binding_.emplace(route.binding, route);
}

void ReportRoutes::Deliver(CefRefPtr<CefBrowser> browser, bool created,
                           const devtools::Event& event) const {
  const devtools::BindingCalled report = devtools::ParseBindingCalled(event);
  auto it = by_binding_.find(report.name);
  if (it == by_binding_.end() || (!it->second.before_creation && !created)) return;
  it->second.take(browser, event.session_id, report);
}

}  // namespace cefrt
