#include "cef/engine/engine_switches.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

namespace cefrt {

namespace {

// Deployment switches that reach the engine. Each says where the network is, which keys to
// trust or how to draw; none opens a way out of the page, loads code, weakens the sandbox or
// the web's rules, picks a profile or writes a file. Names are matched exactly: the engine's
// switches are case-sensitive here.
constexpr const char* kDeploymentSwitches[] = {
    "host-resolver-rules",                  // which address a name has
    "proxy-server",                         // where connections go
    "proxy-bypass-list",                    //
    "proxy-pac-url",                        //
    "no-proxy-server",                      //
    "ignore-certificate-errors-spki-list",  // trust the named keys only
    "lang",                                 // the page's language, unless the settings set it
    "accept-lang",                          //
    "force-device-scale-factor",            // pixel size
    "disable-gpu",                          // GPU choices
    "disable-gpu-compositing",              //
    "disable-gpu-rasterization",            //
    "use-gl",                               //
    "use-angle",                            //
    "enable-unsafe-swiftshader",            // WebGL on the CPU where there is no GPU
};

// Feature names a deployment may put in the engine's feature lists: hardware video coding, a
// GPU choice. Any other name, and any entry with a field trial or parameters, is kept.
constexpr const char* kDeploymentEnabledFeatures[] = {
    "VaapiVideoDecoder", "VaapiVideoDecodeLinuxGL", "VaapiVideoEncoder"};
constexpr const char* kDeploymentDisabledFeatures[] = {
    "VaapiVideoDecoder", "VaapiVideoDecodeLinuxGL", "VaapiVideoEncoder", "Vulkan"};

// The engine's own services that would talk to hosts other than the site's, switched off.
constexpr const char* kQuietSwitches[] = {
    "no-first-run",
    "no-default-browser-check",
    "disable-background-networking",
    "disable-component-update",
    "disable-sync",
    "disable-default-apps",
    "disable-breakpad",
    "disable-client-side-phishing-detection",
    "disable-domain-reliability",
    "disable-field-trial-config",
    "disable-component-extensions-with-background-pages",
    "no-pings",
};

// The engine asks these servers whatever the switches and preferences say (the account list
// of its sign-in, on-demand component updates): pointed at a name that never resolves, on a
// port the engine refuses to connect to, they ask no one. (The sign-in's address also becomes
// an isolated origin: a name of its own keeps that off any real site.)
constexpr char kNowhere[] = "http://engine-services.invalid:9/";
constexpr const char* kQuietDisabledFeatures[] = {
    "NetworkTimeServiceQuerying",
    "AutofillServerCommunication",
    "OptimizationHints",
    "OptimizationHintsFetching",
    "OptimizationGuideModelDownloading",
    "Translate",
    "MediaRouter",
    "CertificateTransparencyComponentUpdater",
    // Federated sign-in: a page's request asks the identity provider's registrable domain.
    "FedCm",
};

// Windows of the engine's own over the page that a page or the user could open: the colour
// popup's eye-dropper and the EyeDropper API (both open the magnifier, which picks a colour
// from the whole screen), gone with the feature.
constexpr const char* kRefusedFeatures[] = {"EyeDropper"};

// A feature list's switch and the names a deployment may put in it.
struct FeatureList {
  const char* name;
  const char* const* allowed_begin;
  const char* const* allowed_end;
};

constexpr FeatureList kFeatureLists[] = {
    {"enable-features", std::begin(kDeploymentEnabledFeatures),
     std::end(kDeploymentEnabledFeatures)},
    {"disable-features", std::begin(kDeploymentDisabledFeatures),
     std::end(kDeploymentDisabledFeatures)},
    // Blink features are web APIs: none is the deployment's to change.
    {"enable-blink-features", nullptr, nullptr},
    {"disable-blink-features", nullptr, nullptr},
};

using Switches = std::vector<std::pair<std::string, std::string>>;

bool Listed(const char* const* begin, const char* const* end, const std::string& name) {
  return std::any_of(begin, end, [&name](const char* entry) { return name == entry; });
}

const FeatureList* FeatureListNamed(const std::string& name) {
  for (const FeatureList& list : kFeatureLists) {
    if (name == list.name) return &list;
  }
  return nullptr;
}

std::string Switch(const std::string& name, const std::string& value = std::string()) {
  return value.empty() ? "--" + name : "--" + name + "=" + value;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

void AddToList(std::string* list, const std::string& item) {
  const std::vector<std::string> items = Split(*list);
  if (std::find(items.begin(), items.end(), item) != items.end()) return;
  *list += (list->empty() ? "" : ",") + item;
}

// What the runtime itself gives the engine, before the deployment's switches; the feature
// lists are filled in later.
Switches RuntimeSwitches(const EngineConfig& config) {
  Switches own = {{"remote-debugging-pipe", "cbor"},
                  {"user-data-dir", config.profile_dir},
                  {"incognito", ""},
                  // No info bar about the switches.
                  {"test-type", ""},
                  {"password-store", "basic"},
                  // Pinch zoom (touch screen, touchpad) refused where the engine does it; the
                  // native filter drops Ctrl+wheel.
                  {"disable-pinch", ""}};
  for (const char* name : kQuietSwitches) own.emplace_back(name, "");
  own.emplace_back("gaia-url", kNowhere);
  own.emplace_back("component-updater", std::string("url-source=") + kNowhere);
  if (config.no_sandbox) own.emplace_back("no-sandbox", "");
  if (!config.user_agent.empty()) own.emplace_back("user-agent", config.user_agent);
  if (!config.locale.empty()) own.emplace_back("lang", config.locale);
  if (!config.accept_languages.empty()) own.emplace_back("accept-lang", config.accept_languages);
  own.emplace_back("app", config.app_url);
  return own;
}

bool SetByRuntime(const Switches& own, const std::string& name) {
  return std::any_of(own.begin(), own.end(), [&name](const auto& s) { return s.first == name; });
}

// Adds the allowed names of a passed feature list to |features|; the others go to *kept.
void ScreenFeatures(const FeatureList& list, const std::string& passed, std::string* features,
                    std::vector<std::string>* kept) {
  for (const std::string& feature : Split(passed)) {
    if (list.allowed_begin && Listed(list.allowed_begin, list.allowed_end, feature)) {
      AddToList(features, feature);
    } else {
      kept->push_back(Switch(list.name, feature));
    }
  }
}

// Whether a later copy of the switch at |it| follows it in |passed_on|.
bool ReplacedLater(const PassedSwitches& passed_on, PassedSwitches::const_iterator it) {
  return std::any_of(std::next(it), passed_on.end(),
                     [&it](const auto& later) { return later.first == it->first; });
}

}  // namespace

std::vector<std::string> MakeEngineArgs(const EngineConfig& config, const PassedSwitches& passed_on,
                                        std::vector<std::string>* dropped) {
  const Switches own = RuntimeSwitches(config);
  std::map<std::string, std::string> features;  // feature list switch to its items
  for (const char* feature : kQuietDisabledFeatures)
    AddToList(&features["disable-features"], feature);
  for (const char* feature : kRefusedFeatures) AddToList(&features["disable-features"], feature);

  Switches deployment;
  std::vector<std::string> kept;
  for (auto it = passed_on.begin(); it != passed_on.end(); ++it) {
    const auto& [name, value] = *it;
    if (const FeatureList* list = FeatureListNamed(name)) {
      ScreenFeatures(*list, value, &features[name], &kept);
    } else if (Listed(std::begin(kDeploymentSwitches), std::end(kDeploymentSwitches), name) &&
               !SetByRuntime(own, name) && !ReplacedLater(passed_on, it)) {
      deployment.emplace_back(name, value);
    } else {
      kept.push_back(Switch(name));
    }
  }
  if (dropped) *dropped = std::move(kept);

  std::vector<std::string> args;
  for (const auto& [name, value] : own) {
    if (name == "app") continue;  // last, after every other switch
    args.push_back(Switch(name, value));
  }
  for (const auto& [name, items] : features) {
    if (!items.empty()) args.push_back(Switch(name, items));
  }
  for (const auto& [name, value] : deployment) args.push_back(Switch(name, value));
  args.push_back(Switch("app", config.app_url));
  return args;
}

}  // namespace cefrt
