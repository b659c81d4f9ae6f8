// Which new targets are popups, what a popup's announcement says in the framework's terms, and
// which addresses may load at all.
#include "cef/browser/popups/popup_folding.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cef/browser/page/web_address.h"
#include "cef/engine/engine_preferences.h"

namespace cefrt {
namespace {

// Type, opener and history decide together. Only the type "page" can be unasked: with an opener it
// counts even before the first page was claimed, without one it counts only once first_seen is
// true. So ("page", "", false) is the engine's own first page, and the same pair with true is a
// stray tab.
TEST(PopupFoldingTest, EveryTopLevelPageButTheFirstIsUnasked) {
  struct Case {
    const char* what;
    const char* type;
    const char* opener;
    bool first_seen;
    bool unasked;
  } cases[] = {
      {"the engine's first page", "page", "", false, false},
      {"a popup of the page", "page", "OPENER", true, true},
      {"a popup before the first page was claimed", "page", "OPENER", false, true},
      {"a tab without opener (a dropped file, a middle click)", "page", "", true, true},
      {"a frame", "iframe", "", true, false},
      {"a worker", "worker", "", true, false},
      {"the engine's own UI", "browser_ui", "", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUnaskedPage(c.type, c.opener, c.first_seen), c.unasked) << c.what;
  }
}

TEST(PopupFoldingTest, AnnouncementsBecomeTheFrameworksArguments) {
  using nlohmann::json;
  const json plain_features = {"menubar", "toolbar", "status", "scrollbars", "resizable"};
  struct Case {
    const char* what;
    json params;
    const char* requested;
    const char* url;
    const char* name;
    cef_window_open_disposition_t disposition;
    bool gesture;
    int is_popup;
    int width;  // 0: not given
  } cases[] = {
      {"a target=_blank link",
       {{"url", "https://a.example/x"},
        {"windowName", "_blank"},
        {"windowFeatures", plain_features},
        {"userGesture", true}},
       "",
       "https://a.example/x",
       "",
       WOD_NEW_FOREGROUND_TAB,
       true,
       0,
       0},
      {"a sized, named window.open without a gesture",
       {{"url", "https://a.example/s"},
        {"windowName", "w"},
        {"windowFeatures", {"width=300", "height=200", "left=5"}},
        {"userGesture", false}},
       "",
       "https://a.example/s",
       "w",
       WOD_NEW_POPUP,
       false,
       1,
       300},
      {"window.open() opens about:blank, which loads nothing",
       {{"url", "about:blank"}, {"windowName", "_blank"}, {"userGesture", true}},
       "",
       "",
       "",
       WOD_NEW_FOREGROUND_TAB,
       true,
       0,
       0},
      {"a middle click on a plain link",
       {{"url", "https://a.example/m"}, {"reason", "anchorClick"}, {"disposition", "newTab"}},
       "newTab",
       "https://a.example/m",
       "",
       WOD_NEW_FOREGROUND_TAB,
       true,
       0,
       0},
      {"a Shift click",
       {{"url", "https://a.example/n"}, {"reason", "anchorClick"}},
       "newWindow",
       "https://a.example/n",
       "",
       WOD_NEW_WINDOW,
       true,
       0,
       0},
      {"features of the wrong shape",
       {{"url", "https://a.example/"},
        {"windowFeatures", 7},
        {"userGesture", "yes"},
        {"windowName", 3}},
       "",
       "https://a.example/",
       "",
       WOD_NEW_FOREGROUND_TAB,
       false,
       0,
       0},
      {"a width that is no number",
       {{"url", "https://a.example/"}, {"windowFeatures", {"width=wide", "popup"}}},
       "",
       "https://a.example/",
       "",
       WOD_NEW_POPUP,
       false,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PopupRequest request = PopupRequestFrom(c.params, c.requested);
    EXPECT_EQ(request.target_url, c.url);
    EXPECT_EQ(request.frame_name, c.name);
    EXPECT_EQ(request.disposition, c.disposition);
    EXPECT_EQ(request.user_gesture, c.gesture);
    EXPECT_EQ(request.features.is_popup, c.is_popup);
    EXPECT_EQ(request.features.has_width, c.width != 0);
    EXPECT_EQ(request.features.width, c.width);
  }
}

TEST(WebAddressTest, OnlyTheWebsOwnSchemesLoad) {
  struct Case {
    const char* url;
    bool web;
  } cases[] = {
      {"https://viewer.example/", true},
      {"HTTP://viewer.example/", true},
      {"data:text/html,x", true},
      {"blob:https://a/1", true},
      {"about:blank", true},
      {"mailto:a@b", false},
      {"ssh://host/", false},
      {"tel:+1", false},
      {"quintar-test:x", false},
      {"file:///etc/passwd", false},
      {"chrome://settings", false},
      {"view-source:https://a/", false},
      {"javascript:alert(1)", false},
      {"", false},
      {":nothing", false},
      {"no scheme", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

TEST(EnginePreferencesTest, TheBrowsersOwnWaysOutAreOff) {
  const nlohmann::json prefs = EnginePreferences();
  EXPECT_EQ(prefs["printing"]["enabled"], false);
  EXPECT_EQ(prefs["download_restrictions"], 3);
  EXPECT_EQ(prefs["plugins"]["always_open_pdf_externally"], true);
  EXPECT_EQ(prefs["policy"]["url_blocklist"], nlohmann::json({"*"}));
  // Web pages and the shell's error page (a data URI) load; nothing of another scheme does.
  const nlohmann::json& allowlist = prefs["policy"]["url_allowlist"];
  ASSERT_TRUE(allowlist.is_array());
  for (const char* needed : {"http://*", "https://*", "data:*"}) {
    EXPECT_NE(std::find(allowlist.begin(), allowlist.end(), needed), allowlist.end()) << needed;
  }
  for (const auto& allowed : allowlist) {
    const std::string pattern = allowed.get<std::string>();
    EXPECT_TRUE(IsWebAddress(pattern)) << pattern << " lets another scheme load";
  }
  // Every setting listed is blocked, and the ones that would prompt or take the screen are listed.
  const nlohmann::json& settings = prefs["profile"]["default_content_setting_values"];
  ASSERT_TRUE(settings.is_object());
  for (const char* needed : {"geolocation", "notifications", "media_stream_mic",
                             "media_stream_camera", "clipboard", "keyboard_lock", "pointer_lock",
                             "display_capture", "automatic_downloads", "automatic_fullscreen"}) {
    EXPECT_TRUE(settings.contains(needed)) << needed << " is not listed";
  }
  for (const auto& [name, value] : settings.items()) {
    EXPECT_EQ(value, 2) << name << " is not blocked";
  }
}

}  // namespace
}  // namespace cefrt
