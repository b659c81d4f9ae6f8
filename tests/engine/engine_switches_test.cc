/*
 * Checks how the engine's command line is put together from the runtime's config and the switches
 * a deployment passes. MakeEngineArgs returns the finished list and, through an optional last
 * argument, names what it held back; most of the checks on passed switches look at both, so that a
 * switch can't vanish unnoticed. The tests share BaseConfig as a fixed starting point and OnlyArg
 * to find a switch that must occur once. The larger tests are tables: a new rule is a new row, run
 * by the loop below it.
 */
#include "cef/engine/engine_switches.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cefrt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// With no passed switches this config gives the runtime's own arguments, the list against which
// refused switches are compared.
EngineConfig BaseConfig() {
  EngineConfig config;
  config.profile_dir = "/tmp/q/profile";
  config.app_url = "data:text/html,";
  return config;
}

// The one "--name=..." argument of that name, or "" when there is none (or several).
std::string OnlyArg(const std::vector<std::string>& args, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& arg : args) {
    // The equals sign in the prefix keeps longer names apart: "disable-gpu" does not match
    // "--disable-gpu-compositing".
    if (arg == "--" + name || arg.rfind("--" + name + "=", 0) == 0) found.push_back(arg);
  }
  // Two copies give "" as well, so a comparison with the expected switch also fails on a
  // duplicate.
  return found.size() == 1 ? found[0] : std::string();
}

TEST(EngineSwitchesTest, DrivesTheEngineOverThePipeOnly) {
  const auto args = MakeEngineArgs(BaseConfig(), {});
  EXPECT_THAT(args, Contains("--remote-debugging-pipe=cbor"));
  EXPECT_THAT(args, Contains("--user-data-dir=/tmp/q/profile"));
  EXPECT_THAT(args, Contains("--incognito"));
  EXPECT_EQ(args.back(), "--app=data:text/html,");
  EXPECT_THAT(args, Not(Contains("--no-sandbox")));
  // Pinch zoom is refused by the engine itself, so no page listener has to hold it.
  EXPECT_THAT(args, Contains("--disable-pinch"));
}

TEST(EngineSwitchesTest, SandboxAndLanguagesFollowTheConfig) {
  EngineConfig config = BaseConfig();
  config.no_sandbox = true;
  config.locale = "de";
  config.accept_languages = "de,en";
  std::vector<std::string> dropped;
  // Both languages are set in the config and passed as well, so the passed "fr" has to lose and be
  // named, without its value.
  const auto args = MakeEngineArgs(config, {{"lang", "fr"}, {"accept-lang", "fr"}}, &dropped);
  EXPECT_THAT(args, Contains("--no-sandbox"));
  EXPECT_EQ(OnlyArg(args, "lang"), "--lang=de");
  EXPECT_EQ(OnlyArg(args, "accept-lang"), "--accept-lang=de,en");
  EXPECT_THAT(dropped, ElementsAre("--lang", "--accept-lang"));
}

// A repeated switch: the last copy of an allowed one reaches the engine, and the kept line
// names every copy that does not, and every kept feature of every copy of a list.
TEST(EngineSwitchesTest, EveryCopyOfARepeatedSwitchIsPassedOrNamed) {
  // In the first row both lists are screened entry by entry, and the refused name of the earlier
  // copy is reported too. In the second, "v" is refused twice and therefore named twice. In the
  // last, "--lang" is named for the overridden "de", since "fr" gets through.
  const struct {
    PassedSwitches passed;
    std::string reaches;  // "" for nothing of it
    std::vector<std::string> dropped;
  } cases[] = {
      {{{"enable-features", "IsolatedWebApps"}, {"enable-features", "VaapiVideoDecoder,Foo"}},
       "--enable-features=VaapiVideoDecoder",
       {"--enable-features=IsolatedWebApps", "--enable-features=Foo"}},
      {{{"v", "1"}, {"js-flags", "--x"}, {"v", "2"}}, "", {"--v", "--js-flags", "--v"}},
      {{{"lang", "de"}, {"lang", "fr"}}, "--lang=fr", {"--lang"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reaches);
    std::vector<std::string> dropped;
    const auto args = MakeEngineArgs(BaseConfig(), c.passed, &dropped);
    if (!c.reaches.empty()) {
      // Cuts the name out of the expected switch: in "--lang=fr" the equals sign is at 6, so four
      // characters from 2 on give "lang".
      const std::string name = c.reaches.substr(2, c.reaches.find('=') - 2);
      EXPECT_EQ(OnlyArg(args, name), c.reaches);
    }
    EXPECT_EQ(dropped, c.dropped);
  }
}

// One row per class: what a deployment may pass on, and what never reaches the engine.
TEST(EngineSwitchesTest, OnlyListedDeploymentSwitchesReachTheEngine) {
  // The "what" text serves the failure message alone. An empty value means a bare switch with no
  // equals sign. Names are matched case-sensitively, hence the row that spells a listed name with
  // capitals and expects a refusal.
  const struct {
    const char* what;
    const char* name;
    const char* value;
    bool passes;
  } cases[] = {
      {"where a name points", "host-resolver-rules", "MAP a 127.0.0.1:1", true},
      {"proxy", "proxy-server", "http://127.0.0.1:3128", true},
      {"proxy", "proxy-bypass-list", "<local>", true},
      {"proxy", "proxy-pac-url", "http://127.0.0.1/p.pac", true},
      {"proxy", "no-proxy-server", "", true},
      {"trust named keys", "ignore-certificate-errors-spki-list", "abc=", true},
      {"language", "lang", "de", true},
      {"language", "accept-lang", "de,en", true},
      {"scale", "force-device-scale-factor", "1.5", true},
      {"GPU", "disable-gpu", "", true},
      {"GPU", "disable-gpu-compositing", "", true},
      {"GPU", "use-gl", "angle", true},
      {"GPU", "use-angle", "swiftshader", true},
      {"software WebGL", "enable-unsafe-swiftshader", "", true},
      {"every certificate trusted", "ignore-certificate-errors", "", false},
      {"another profile", "guest", "", false},
      {"another profile", "profile-directory", "Profile 1", false},
      {"another profile", "user-data-dir", "/home/u/.config/chromium", false},
      {"another profile", "bwsi", "", false},
      {"files written", "trace-startup", "", false},
      {"files written", "enable-logging", "stderr", false},
      {"files written", "v", "1", false},
      {"files written", "log-net-log", "/tmp/net.json", false},
      {"code into the page", "js-flags", "--allow-natives-syntax", false},
      {"prompts answered", "use-fake-ui-for-media-stream", "", false},
      {"prompts answered", "auto-select-desktop-capture-source", "Entire screen", false},
      {"apps installed", "install-isolated-web-app-from-url", "http://a/", false},
      {"field trials", "variations-test-seed-path", "/tmp/seed", false},
      {"another window system", "ozone-platform", "wayland", false},
      {"remote control", "remote-debugging-port", "9222", false},
      {"remote control", "remote-debugging-pipe", "", false},
      {"sandbox", "no-sandbox", "", false},
      {"launcher", "renderer-cmd-prefix", "gdb --args", false},
      {"code", "load-extension", "/tmp/ext", false},
      {"web security", "disable-web-security", "", false},
      {"the runtime's own", "app", "https://elsewhere.example/", false},
      {"the runtime's own", "user-agent", "Other/1.0", false},
      {"the runtime's own", "incognito", "", false},
      {"the runtime's own", "headless", "new", false},
      {"the runtime's own", "start-fullscreen", "", false},
      {"spelled otherwise", "Host-Resolver-Rules", "MAP a 127.0.0.1:1", false},
      {"unknown", "some-future-switch", "", false},
  };
  // A refused switch has to leave the list exactly as it is without one. Looking for its name
  // would not do: "incognito" and "remote-debugging-pipe" are there already as the runtime's own.
  const auto own = MakeEngineArgs(BaseConfig(), {});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.what);
    const std::string arg =
        *c.value ? std::string("--") + c.name + "=" + c.value : std::string("--") + c.name;
    std::vector<std::string> dropped;
    const auto args = MakeEngineArgs(BaseConfig(), {{c.name, c.value}}, &dropped);
    if (c.passes) {
      EXPECT_EQ(OnlyArg(args, c.name), arg);
      EXPECT_EQ(args.back(), "--app=data:text/html,") << "the runtime's window comes last";
      EXPECT_THAT(dropped, IsEmpty());
    } else {
      EXPECT_EQ(args, own);
      EXPECT_THAT(dropped, ElementsAre(std::string("--") + c.name));
    }
  }
}

// Feature lists are screened by name: listed names join the runtime's own lists, the rest
// (and any entry with a field trial or parameters) are named as kept.
TEST(EngineSwitchesTest, FeatureListsPassOnlyListedNames) {
  // A listed name with parameters is refused as a whole, so "VaapiVideoDecoder:mode/x" must not
  // let the plain name through either. Where a list has several entries, the refused ones are
  // reported one by one, each under the switch it came from.
  const struct {
    const char* list;
    const char* passed;
    const char* must_contain;  // in the engine's one switch of that name, or null for none
    std::vector<std::string> dropped;
  } cases[] = {
      {"enable-features",
       "VaapiVideoDecoder,IsolatedWebApps",
       "VaapiVideoDecoder",
       {"--enable-features=IsolatedWebApps"}},
      {"enable-features",
       "VaapiVideoDecoder:mode/x",
       nullptr,
       {"--enable-features=VaapiVideoDecoder:mode/x"}},
      {"disable-features",
       "IsolateOrigins,site-per-process,Vulkan",
       "Vulkan",
       {"--disable-features=IsolateOrigins", "--disable-features=site-per-process"}},
      {"enable-blink-features",
       "ComputePressure",
       nullptr,
       {"--enable-blink-features=ComputePressure"}},
      {"disable-blink-features",
       "AutomationControlled",
       nullptr,
       {"--disable-blink-features=AutomationControlled"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + "=" + c.passed);
    std::vector<std::string> dropped;
    const auto args = MakeEngineArgs(BaseConfig(), {{c.list, c.passed}}, &dropped);
    const std::string arg = OnlyArg(args, c.list);
    if (c.must_contain) {
      // A search and not a comparison, because the runtime's own names may stand in the same list.
      EXPECT_NE(arg.find(c.must_contain), std::string::npos) << arg;
    } else if (std::string(c.list) != "disable-features") {
      // disable-features is exempt since the runtime sends a list of its own under that name,
      // which is there even when nothing passed is accepted.
      EXPECT_EQ(arg, "");
    }
    EXPECT_EQ(dropped, c.dropped);
  }
}

TEST(EngineSwitchesTest, TheEnginesOwnServicesStayOffWhateverTheDeploymentDisables) {
  // The list without any passed switch is the yardstick. The asserts make sure it was found before
  // it is compared, since OnlyArg gives "" for a missing switch.
  const auto own = OnlyArg(MakeEngineArgs(BaseConfig(), {}), "disable-features");
  ASSERT_NE(own.find("NetworkTimeServiceQuerying"), std::string::npos) << own;
  // The magnifier's feature (colour popup's eye-dropper, EyeDropper API) goes with them.
  ASSERT_NE(own.find("EyeDropper"), std::string::npos) << own;
  const auto args = MakeEngineArgs(BaseConfig(), {{"disable-features", "Vulkan"}});
  // The passed name is added at the end of the one switch. A second --disable-features would fail
  // here too, as OnlyArg then returns "".
  EXPECT_EQ(OnlyArg(args, "disable-features"), own + ",Vulkan");
}

}  // namespace
}  // namespace cefrt
