// The rules of popup folding (popup_folder.h tells the story): which new targets are windows
// nobody asked for, what an announcement says in the framework's terms, and its offer to the
// client.
#ifndef CEF_BROWSER_POPUPS_POPUP_FOLDING_H_
#define CEF_BROWSER_POPUPS_POPUP_FOLDING_H_

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cef/devtools/events.h"
#include "include/cef_browser.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"

namespace cefrt {

// What the engine said about one new window, in the framework's terms.
struct PopupRequest {
  std::string target_url;  // empty for a window opened on about:blank or on nothing
  std::string frame_name;  // empty for _blank
  cef_window_open_disposition_t disposition = WOD_NEW_FOREGROUND_TAB;
  bool user_gesture = false;
  CefPopupFeatures features;
};

PopupRequest PopupRequestFrom(const devtools::WindowOpen& open);
// A navigation whose disposition is "newTab" or "newWindow".
PopupRequest PopupRequestFrom(const devtools::FrameRequestedNavigation& navigation);
// |params| is a Page.windowOpen event's, or a Page.frameRequestedNavigation's whose
// |requested| disposition is "newTab" or "newWindow" (empty for the former).
PopupRequest PopupRequestFrom(const nlohmann::json& params, const std::string& requested);

// Whether an attached target is a window nobody asked this runtime for: any top-level page
// but the engine's first one (a popup has an opener; a dropped file or a link opened from
// outside has none). Reader thread.
bool IsUnaskedPage(const std::string& type, const std::string& opener_id, bool first_page_seen);

// Offers |request| to the client's OnBeforePopup with |browser|'s main frame. Returns false
// when the client let the popup go on (or has no life-span handler), which this runtime
// cannot do. UI thread.
bool OfferPopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefClient> client,
                const PopupRequest& request);

}  // namespace cefrt

#endif  // CEF_BROWSER_POPUPS_POPUP_FOLDING_H_
