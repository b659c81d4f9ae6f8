// The engine opens its one window on a first page before any browser is asked for: this hands
// that page and window to the first browser. This runtime shows one browser window per
// process, so later browsers are refused here.
#ifndef CEF_BROWSER_PAGE_ENGINE_HANDOVER_H_
#define CEF_BROWSER_PAGE_ENGINE_HANDOVER_H_

#include <optional>
#include <string>

#include "cef/browser/targets/top_level_pages.h"
#include "cef/devtools/session.h"
#include "cef/x11/x11_types.h"
#include "include/cef_base.h"

namespace cefrt {

class BrowserImpl;
class SessionTable;

// UI thread.
class EngineHandover : public TopLevelPages {
 public:
  explicit EngineHandover(SessionTable& sessions) : sessions_(sessions) {}

  // True when |browser| is the first: it takes the engine's page and window from the next
  // HandOver on, and as they come. False for any later browser.
  bool Claim(CefRefPtr<BrowserImpl> browser);
  // Gives the claimant what is here of the page and the window.
  void HandOver();
  bool claimed() const { return claimed_; }

  // The engine's top-level page attached; kept until the first browser claims it.
  void OfferPage(const devtools::Session& session, const std::string& target_id) override;
  void OfferWindow(x11::WindowId window);
  void PageGone(const std::string& session_id) override;
  void WindowGone(x11::WindowId window);
  bool Holds(x11::WindowId window) const { return window != 0 && window == window_; }

  void Clear();

 private:
  SessionTable& sessions_;
  bool claimed_ = false;
  // Held until it has both page and window.
  CefRefPtr<BrowserImpl> claimant_;
  std::optional<devtools::Session> page_;
  std::string target_id_;
  x11::WindowId window_ = 0;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_PAGE_ENGINE_HANDOVER_H_
