// The reports of a browser's page hooks, each to its taker by the hook's binding name: the
// page observer's to the frames, the key hook's to the key gate, the context-menu hook's to
// the client's menu handler.
#ifndef CEF_BROWSER_HOOKS_REPORT_ROUTES_H_
#define CEF_BROWSER_HOOKS_REPORT_ROUTES_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cef/devtools/events.h"
#include "include/cef_browser.h"

namespace cefrt {

// UI thread: a report of the hook's binding from a frame of |session_id|.
struct ReportRoute {
  std::string binding;
  // Taken before the browser is created too: the page observer's reports build the frames
  // from the first one.
  bool before_creation = false;
  std::function<void(CefRefPtr<CefBrowser> browser, const std::string& session_id,
                     const devtools::BindingCalled& report)>
      take;
};

// UI thread.
class ReportRoutes {
 public:
  explicit ReportRoutes(const std::vector<ReportRoute>& routes);

  // Hands |event| (Runtime.bindingCalled, or a report in its shape) to the route of its
  // binding; reports of no route, and those that come before |created| to a route that waits
  // for it, are dropped.
  void Deliver(CefRefPtr<CefBrowser> browser, bool created, const devtools::Event& event) const;

 private:
  std::map<std::string, ReportRoute> by_binding_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_REPORT_ROUTES_H_
