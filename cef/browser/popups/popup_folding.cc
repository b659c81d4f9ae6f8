#include "cef/browser/popups/popup_folding.h"

#include <cstdlib>

#include "cef/devtools/protocol.h"
#include "include/cef_client.h"

namespace cefrt {

namespace {

// "width=300" gives 300; anything else leaves the field unset.
void ReadNumber(const std::string& feature, const char* name, int* value, int* has) {
  const std::string prefix = std::string(name) + "=";
  if (feature.compare(0, prefix.size(), prefix) != 0) return;
  const std::string digits = feature.substr(prefix.size());
  if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos) return;
  *value = std::atoi(digits.c_str());
  *has = 1;
}

CefPopupFeatures FeaturesFrom(const nlohmann::json& list) {
  CefPopupFeatures features;
  if (!list.is_array()) return features;
  for (const auto& item : list) {
    if (!item.is_string()) continue;
    const std::string feature = item.get<std::string>();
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

cef_window_open_disposition_t DispositionFor(const CefPopupFeatures& features,
                                             const std::string& requested) {
  if (features.is_popup) return WOD_NEW_POPUP;
  if (requested == "newWindow") return WOD_NEW_WINDOW;
  return WOD_NEW_FOREGROUND_TAB;
}

}  // namespace

PopupRequest PopupRequestFrom(const nlohmann::json& params, const std::string& requested) {
  PopupRequest request;
  request.target_url = devtools::StringField(params, "url");
  // The framework's address for window.open() without one.
  if (request.target_url == "about:blank") request.target_url.clear();
  request.frame_name = devtools::StringField(params, "windowName");
  if (request.frame_name == "_blank") request.frame_name.clear();
  auto gesture = params.is_object() ? params.find("userGesture") : params.end();
  request.user_gesture = params.is_object() && gesture != params.end() && gesture->is_boolean() &&
                         gesture->get<bool>();
  // A navigation to another tab says why instead: a click on a link or a form's button.
  const std::string reason = devtools::StringField(params, "reason");
  if (reason == "anchorClick" || reason == "formSubmissionGet" || reason == "formSubmissionPost") {
    request.user_gesture = true;
  }
  static const nlohmann::json none;
  auto features = params.is_object() ? params.find("windowFeatures") : params.end();
  request.features =
      FeaturesFrom(params.is_object() && features != params.end() ? *features : none);
  request.disposition = DispositionFor(request.features, requested);
  return request;
}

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
