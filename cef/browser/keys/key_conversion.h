// The framework's key event for a native one of the X layer.
#ifndef CEF_BROWSER_KEYS_KEY_CONVERSION_H_
#define CEF_BROWSER_KEYS_KEY_CONVERSION_H_

#include "cef/x11/x11_types.h"
#include "include/internal/cef_types_wrappers.h"

namespace cefrt {

CefKeyEvent ToCefKeyEvent(const x11::KeyEvent& event);

}  // namespace cefrt

#endif  // CEF_BROWSER_KEYS_KEY_CONVERSION_H_
