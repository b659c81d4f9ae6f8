// Where the engine's top-level pages go as they attach and detach: the handover of the first
// one to the first browser.
#ifndef CEF_BROWSER_TARGETS_TOP_LEVEL_PAGES_H_
#define CEF_BROWSER_TARGETS_TOP_LEVEL_PAGES_H_

#include <string>

#include "cef/devtools/session.h"

namespace cefrt {

// UI thread.
class TopLevelPages {
 public:
  virtual void OfferPage(const devtools::Session& session, const std::string& target_id) = 0;
  virtual void PageGone(const std::string& session_id) = 0;

 protected:
  virtual ~TopLevelPages() = default;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_TOP_LEVEL_PAGES_H_
