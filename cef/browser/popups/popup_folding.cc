#include "cef/browser/popups/popup_folding.h"

#include <cstdlib>

#include "cef/devtools/protocol.h"
#include "include/cef_client.h"

namespace cefrt {

namespace {

// "width=300" gives 300; anything else leaves the field unset.
void ReadNumber(const std::string& feature, const char* name, int* value, int* has) {
  // The name must open the feature with "=" right after it, so "widths=5" is not taken for a
  // width.
  const std::string prefix = std::string(name) + "=";
  if (feature.compare(0, prefix.size(), prefix) != 0) return;
  const std::string digits = feature.substr(prefix.size());
  // The minus sign is let through for negative positions: "left=-20" gives -20, while "width=50%"
  // is skipped whole.
  if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos) return;
  *value = std::atoi(digits.c_str());
  *has = 1;
}

CefPopupFeatures FeaturesFrom(const std::vector<std::string>& list) {
  CefPopupFeatures features;
  for (const std::string& feature : list) {
    ReadNumber(feature, "left", &features.x, &features.has_x);
    ReadNumber(feature, "top", &features.y, &features.has_y);
    ReadNumber(feature, "width", &features.width, &features.has_width);
    ReadNumber(feature, "height", &features.height, &features.has_height);
    if (feature == "popup" || feature == "popup=1" || feature == "popup=true") {
      features.is_popup = 1;
    }
  }
  // A size or position asks for a popup window, as the engine decides it.
  if (features.has_width || features.has_height || features.has_x || features.has_y) {
    features.is_popup = 1;
  }
  return features;
}

// Features outrank the requested disposition: "newWindow" with "width=300" is WOD_NEW_POPUP,
// without features WOD_NEW_WINDOW. An empty |requested|, as for Page.windowOpen, ends as a
// foreground tab.
cef_window_open_disposition_t DispositionFor(const CefPopupFeatures& features,
                                             const std::string& requested) {
  if (features.is_popup) return WOD_NEW_POPUP;
  if (requested == "newWindow") return WOD_NEW_WINDOW;
  return WOD_NEW_FOREGROUND_TAB;
}

// The framework's address for window.open() without one is empty.
std::string TargetUrl(const std::string& url) {
  return url == "about:blank" ? std::string() : url;
}

}  // namespace

PopupRequest PopupRequestFrom(const devtools::WindowOpen& open) {
  PopupRequest request;
  request.target_url = TargetUrl(open.url);
  if (open.window_name != "_blank") request.frame_name = open.window_name;
  request.user_gesture = open.user_gesture;
  request.features = FeaturesFrom(open.window_features);
  request.disposition = DispositionFor(request.features, std::string());
  return request;
}

PopupRequest PopupRequestFrom(const devtools::FrameRequestedNavigation& navigation) {
  PopupRequest request;
  request.target_url = TargetUrl(navigation.url);
  // It says why instead of whether a gesture started it: a click on a link or a form's button.
  const std::string& reason = navigation.reason;
  request.user_gesture =
      reason == "anchorClick" || reason == "formSubmissionGet" || reason == "formSubmissionPost";
  request.disposition = DispositionFor(request.features, navigation.disposition);
  return request;
}

PopupRequest PopupRequestFrom(const nlohmann::json& params, const std::string& requested) {
  const devtools::Event event{std::string(), std::string(), params};
  if (requested.empty()) return PopupRequestFrom(devtools::ParseWindowOpen(event));
  devtools::FrameRequestedNavigation navigation = devtools::ParseFrameRequestedNavigation(event);
  // The caller has read the disposition already.
  navigation.disposition = requested;
  return PopupRequestFrom(navigation);
}

// Targets of another type, such as frames and workers, are left alone. A page without an opener
// gives false while |first_page_seen| is false, and true afterwards; a page with an opener gives
// true either way.
bool IsUnaskedPage(const std::string& type, const std::string& opener_id, bool first_page_seen) {
  if (type != "page") return false;
  return !opener_id.empty() || first_page_seen;
}

bool OfferPopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefClient> client,
                const PopupRequest& request) {
  CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr;
  if (!handler) return false;
  CefWindowInfo window_info;
  CefRefPtr<CefClient> popup_client = client;
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra_info;
  bool no_javascript_access = false;
  // The announcement names no frame (Page.windowOpen has none): the main frame stands for
  // the one that asked.
  return handler->OnBeforePopup(browser, browser->GetMainFrame(), request.target_url,
                                request.frame_name, request.disposition, request.user_gesture,
                                request.features, window_info, popup_client, settings, extra_info,
                                &no_javascript_access);
}

}  // namespace cefrt
