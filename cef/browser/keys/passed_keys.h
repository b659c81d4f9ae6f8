// The key-downs that went to the engine, kept so that a report from the page finds the native
// event it came from.
#ifndef CEF_BROWSER_KEYS_PASSED_KEYS_H_
#define CEF_BROWSER_KEYS_PASSED_KEYS_H_

#include <cstdint>
#include <deque>

#include "include/internal/cef_types_wrappers.h"

namespace cefrt {

// UI thread.
class PassedKeys {
 public:
  void Add(const CefKeyEvent& event);
  // The native key-down the page reported (by its key code), or one made from the report.
  CefKeyEvent Take(int windows_key_code, uint32_t modifiers);

 private:
  std::deque<CefKeyEvent> keys_;
};

}  // namespace cefrt

#endif  // CEF_BROWSER_KEYS_PASSED_KEYS_H_
