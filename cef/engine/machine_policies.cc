#include "cef/engine/machine_policies.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace cefrt {

namespace {

// Policies that say how connections go or which certificates to trust: they open no way out
// of the page and change nothing the runtime sets.
constexpr const char* kAllowedPolicies[] = {
    "ProxyMode",
    "ProxyServerMode",
    "ProxyServer",
    "ProxyPacUrl",
    "ProxyBypassList",
    "ProxySettings",
    "CACertificates",
    "CACertificatesWithConstraints",
    "CADistrustedCertificates",
    "CAHintCertificates",
    "CAPlatformIntegrationEnabled",
};

// Policies allowed with the one value that agrees with the runtime's own setting.
struct AgreeingPolicy {
  const char* name;
  nlohmann::json value;
};

const std::vector<AgreeingPolicy>& AgreeingPolicies() {
  static const std::vector<AgreeingPolicy> policies = {
      {"PrintingEnabled", false},
      {"DownloadRestrictions", 3},         // every download blocked
      {"DefaultNotificationsSetting", 2},  // blocked
      {"DefaultGeolocationSetting", 2},
      {"SpellcheckEnabled", false},
      {"SpellCheckServiceEnabled", false},
      {"TranslateEnabled", false},
      {"SearchSuggestEnabled", false},
      {"AutofillAddressEnabled", false},
      {"AutofillCreditCardEnabled", false},
      {"PasswordManagerEnabled", false},
      {"MetricsReportingEnabled", false},
      {"SyncDisabled", true},
      {"BrowserSignin", 0},  // sign-in off
  };
  return policies;
}

bool Allowed(const std::string& name, const nlohmann::json& value) {
  if (std::any_of(std::begin(kAllowedPolicies), std::end(kAllowedPolicies),
                  [&name](const char* allowed) { return name == allowed; })) {
    return true;
  }
  for (const AgreeingPolicy& agreeing : AgreeingPolicies()) {
    if (name == agreeing.name) return value == agreeing.value;
  }
  return false;
}

// The files the engine reads in |dir|: every regular file (or link to one), in name order.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return files;
  while (const dirent* entry = readdir(listing)) {
    const std::string path = dir + "/" + entry->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
  }
  closedir(listing);
  std::sort(files.begin(), files.end());
  return files;
}

// Adds to |refused| each policy of |path| the lock-down does not allow, or the file itself
// when it is no JSON object.
void CheckFile(const std::string& path, std::vector<std::string>* refused) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json policies = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || policies.is_discarded() || !policies.is_object()) {
    refused->push_back(path + " (not a JSON object of policies)");
    return;
  }
  for (const auto& [name, value] : policies.items()) {
    if (!Allowed(name, value)) refused->push_back(name + " (" + path + ")");
  }
}

}  // namespace

std::string MachinePoliciesError(const std::string& root) {
  std::vector<std::string> refused;
  for (const char* kind : {"managed", "recommended"}) {
    for (const std::string& file : FilesIn(root + "/" + kind)) CheckFile(file, &refused);
  }
  if (refused.empty()) return "";
  std::string names;
  for (const std::string& item : refused) names += (names.empty() ? "" : ", ") + item;
  return "machine policies that would undo the lock-down: " + names +
         "; only proxy and certificate policies, and those that agree with the lock-down, may "
         "stay";
}

}  // namespace cefrt
