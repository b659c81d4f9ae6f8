// The engine's profile preferences, written into the private profile before the engine
// starts: they switch off the browser's own ways out of the page that no protocol command
// reaches (printing, downloads, the PDF viewer, permission prompts, navigations to anything
// but the web's own schemes).
#ifndef CEF_ENGINE_ENGINE_PREFERENCES_H_
#define CEF_ENGINE_ENGINE_PREFERENCES_H_

#include <string>

#include <nlohmann/json.hpp>

namespace cefrt {

nlohmann::json EnginePreferences();

// Writes them as |profile_dir|/Default/Preferences. On failure returns false with *error set.
bool WriteEnginePreferences(const std::string& profile_dir, std::string* error);

}  // namespace cefrt

#endif  // CEF_ENGINE_ENGINE_PREFERENCES_H_
