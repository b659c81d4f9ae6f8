#include "cef/engine/engine_preferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace cefrt {

namespace {

// The download restriction that blocks every download.
constexpr int kBlockAllDownloads = 3;

// The network prediction setting that never prefetches or preconnects.
constexpr int kNeverPredict = 2;

// A content setting's value that blocks.
constexpr int kBlock = 2;

nlohmann::json BlockedPermissions() {
  nlohmann::json blocked = nlohmann::json::object();
  for (const char* name : {"geolocation",
                           "notifications",
                           "media_stream_mic",
                           "media_stream_camera",
                           "midi_sysex",
                           "clipboard",
                           "usb_guard",
                           "serial_guard",
                           "hid_guard",
                           "bluetooth_guard",
                           "bluetooth_scanning",
                           "sensors",
                           "idle_detection",
                           "window_placement",
                           "local_fonts",
                           "file_system_write_guard",
                           "keyboard_lock",
                           "pointer_lock",
                           "automatic_downloads",
                           "storage_access",
                           "vr",
                           "ar",
                           "payment_handler",
                           "nfc",
                           "display_capture",
                           "captured_surface_control",
                           "hand_tracking",
                           "web_app_installation",
                           "speaker_selection",
                           "automatic_fullscreen"}) {
    blocked[name] = kBlock;
  }
  return blocked;
}

}  // namespace

nlohmann::json EnginePreferences() {
  return {
      // window.print() and the print shortcut do nothing: no preview, no system dialog.
      {"printing", {{"enabled", false}}},
      {"download_restrictions", kBlockAllDownloads},
      // getDisplayMedia would show the engine's screen, window and tab picker.
      {"hardware", {{"screen_capture_enabled", false}}},
      // A PDF would open the viewer, with its save and print buttons; as a download it is
      // refused.
      {"plugins", {{"always_open_pdf_externally", true}}},
      // Every permission a page can ask for is refused without a prompt.
      {"profile", {{"default_content_setting_values", BlockedPermissions()}}},
      // Navigations to other schemes (external programs, engine pages, files) are refused
      // before the engine could prompt for or start anything.
      {"policy",
       {{"url_blocklist", {"*"}},
        {"url_allowlist",
         {"http://*", "https://*", "data:*", "blob:*", "about:blank", "about:srcdoc"}}}},
      // The engine's own services that would send what the page shows, or ask other hosts:
      // sign-in, safe-browsing look-ups, spelling service and dictionaries, translation,
      // address and card forms, search suggestions, link prefetching, error-page hints.
      {"signin", {{"allowed", false}, {"allowed_on_next_startup", false}}},
      {"safebrowsing", {{"enabled", false}, {"scout_reporting_enabled", false}}},
      {"spellcheck",
       {{"use_spelling_service", false},
        {"dictionaries", nlohmann::json::array()},
        {"dictionary", ""}}},
      {"browser", {{"enable_spellchecking", false}}},
      {"translate", {{"enabled", false}}},
      {"autofill", {{"profile_enabled", false}, {"credit_card_enabled", false}}},
      {"search", {{"suggest_enabled", false}}},
      {"net", {{"network_prediction_options", kNeverPredict}}},
      {"alternate_error_pages", {{"enabled", false}}},
  };
}

bool WriteEnginePreferences(const std::string& profile_dir, std::string* error) {
  const std::string dir = profile_dir + "/Default";
  for (const std::string& d : {profile_dir, dir}) {
    if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make " + d + ": " + std::strerror(errno);
      return false;
    }
  }
  const std::string path = dir + "/Preferences";
  std::ofstream out(path, std::ios::trunc);
  out << EnginePreferences().dump();
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace cefrt
