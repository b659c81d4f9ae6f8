// Who decides, before a new target runs, whether it may: the popup folder closes the pages
// nobody asked for.
#ifndef CEF_BROWSER_TARGETS_TARGET_ADMISSION_H_
#define CEF_BROWSER_TARGETS_TARGET_ADMISSION_H_

#include <string>

#include "cef/devtools/events.h"

namespace cefrt {

class TargetAdmission {
 public:
  // Reader thread, for each attached target before it is anyone's: true when the target has
  // been closed and must not be set up.
  virtual bool CloseIfUnasked(const devtools::TargetInfo& info, const std::string& session_id) = 0;

 protected:
  virtual ~TargetAdmission() = default;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_TARGETS_TARGET_ADMISSION_H_
