#include "cef/engine/engine_switches.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cefrt {
namespace {

using ::testing::Contains;
using ::testing::Not;

EngineConfig BaseConfig() {
  EngineConfig config;
  config.profile_dir = "/tmp/q/profile";
  config.app_url = "data:text/html,";
  return config;
}

TEST(EngineSwitchesTest, DrivesTheEngineOverThePipeOnly) {
  const auto args = MakeEngineArgs(BaseConfig(), {});
  EXPECT_THAT(args, Contains("--remote-debugging-pipe"));
  EXPECT_THAT(args, Contains("--user-data-dir=/tmp/q/profile"));
  EXPECT_THAT(args, Contains("--incognito"));
  EXPECT_THAT(args, Contains("--app=data:text/html,"));
  EXPECT_THAT(args, Not(Contains("--no-sandbox")));
}

TEST(EngineSwitchesTest, PassesTheProcessSwitchesOnButKeepsItsOwn) {
  const std::map<std::string, std::string> passed_on = {
      {"host-resolver-rules", "MAP a 127.0.0.1:1"},
      {"ignore-certificate-errors", ""},
      {"remote-debugging-port", "9222"},
      {"remote-debugging-address", "0.0.0.0"},
      {"user-data-dir", "/home/someone/.config/chromium"},
      {"app", "https://elsewhere.example/"},
      {"user-agent", "Other/1.0"},
      {"no-sandbox", ""},
      {"headless", "new"},
  };
  EngineConfig config = BaseConfig();
  config.user_agent = "Mozilla/5.0 Quintar/1.0";
  const auto args = MakeEngineArgs(config, passed_on);

  EXPECT_THAT(args, Contains("--host-resolver-rules=MAP a 127.0.0.1:1"));
  EXPECT_THAT(args, Contains("--ignore-certificate-errors"));
  for (const char* dropped :
       {"--remote-debugging-port=9222", "--remote-debugging-address=0.0.0.0",
        "--user-data-dir=/home/someone/.config/chromium", "--app=https://elsewhere.example/",
        "--user-agent=Other/1.0", "--no-sandbox", "--headless=new"}) {
    EXPECT_THAT(args, Not(Contains(dropped))) << dropped;
  }
  EXPECT_THAT(args, Contains("--user-agent=Mozilla/5.0 Quintar/1.0"));
  EXPECT_EQ(std::count(args.begin(), args.end(), "--remote-debugging-pipe"), 1);
}

TEST(EngineSwitchesTest, SandboxAndLanguagesFollowTheConfig) {
  EngineConfig config = BaseConfig();
  config.no_sandbox = true;
  config.locale = "de";
  config.accept_languages = "de,en";
  const auto args = MakeEngineArgs(config, {});
  EXPECT_THAT(args, Contains("--no-sandbox"));
  EXPECT_THAT(args, Contains("--lang=de"));
  EXPECT_THAT(args, Contains("--accept-lang=de,en"));
}

// Every switch of these classes is kept from the engine, by its class, however it is spelled.
TEST(EngineSwitchesTest, KeepsWholeClassesOfSwitchesFromTheEngine) {
  const struct {
    const char* why;
    const char* name;
    const char* value;
  } cases[] = {
      {"opens it to other processes", "remote-debugging-port", "9222"},
      {"opens it to other processes", "remote-debugging-pipe", ""},
      {"opens it to other processes", "remote-debugging-address", "0.0.0.0"},
      {"opens it to other processes", "remote-debugging-io-pipes", "5,6"},
      {"opens it to other processes", "remote-allow-origins", "*"},
      {"opens it to other processes", "enable-automation", ""},
      {"opens it to other processes", "auto-open-devtools-for-tabs", ""},
      {"weakens the sandbox", "no-sandbox", ""},
      {"weakens the sandbox", "disable-setuid-sandbox", ""},
      {"weakens the sandbox", "disable-namespace-sandbox", ""},
      {"weakens the sandbox", "disable-seccomp-filter-sandbox", ""},
      {"weakens the sandbox", "disable-gpu-sandbox", ""},
      {"weakens the sandbox", "no-zygote", ""},
      {"weakens the sandbox", "single-process", ""},
      {"weakens the sandbox", "in-process-gpu", ""},
      {"replaces a launcher", "zygote-cmd-prefix", "/bin/sh -c"},
      {"replaces a launcher", "renderer-cmd-prefix", "gdb --args"},
      {"replaces a launcher", "utility-cmd-prefix", "strace"},
      {"replaces a launcher", "gpu-launcher", "valgrind"},
      {"replaces a launcher", "ppapi-plugin-launcher", "x"},
      {"replaces a launcher", "browser-subprocess-path", "/tmp/helper"},
      {"loads code", "load-extension", "/tmp/ext"},
      {"loads code", "disable-extensions-except", "/tmp/ext"},
      {"loads code", "load-apps", "/tmp/app"},
      {"loads code", "register-pepper-plugins", "/tmp/p.so"},
      {"weakens the web's security", "disable-web-security", ""},
      {"weakens the web's security", "allow-file-access-from-files", ""},
      {"weakens the web's security", "allow-running-insecure-content", ""},
      {"weakens the web's security", "disable-site-isolation-trials", ""},
      {"weakens the web's security", "unsafely-treat-insecure-origin-as-secure", "http://a"},
      {"weakens the web's security", "reduce-security-for-testing", ""},
      {"files elsewhere", "user-data-dir", "/home/u/.config/chromium"},
      {"files elsewhere", "disk-cache-dir", "/var/tmp/c"},
      {"files elsewhere", "profile-directory", "Default"},
      {"files elsewhere", "crash-dumps-dir", "/tmp/d"},
      {"files elsewhere", "log-file", "/tmp/log"},
      {"files elsewhere", "ssl-key-log-file", "/tmp/keys"},
      {"files elsewhere", "log-net-log", "/tmp/net.json"},
      {"the runtime's own", "app", "https://elsewhere.example/"},
      {"the runtime's own", "headless", "new"},
      {"the runtime's own", "window-position", "0,0"},
      {"the runtime's own", "start-fullscreen", ""},
      {"the runtime's own", "password-store", "gnome"},
      {"spelled otherwise", "Remote-Debugging-Port", "9222"},
      {"spelled otherwise", "NO-SANDBOX", ""},
  };
  const auto own = MakeEngineArgs(BaseConfig(), {});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.why);
    std::vector<std::string> dropped;
    EXPECT_EQ(MakeEngineArgs(BaseConfig(), {{c.name, c.value}}, &dropped), own);
    EXPECT_THAT(dropped, ::testing::ElementsAre(std::string("--") + c.name));
  }
}

TEST(EngineSwitchesTest, PassesOrdinarySwitchesOn) {
  const std::map<std::string, std::string> ordinary = {
      {"host-resolver-rules", "MAP viewer.example 127.0.0.1:8443"},
      {"ignore-certificate-errors", ""},
      {"ignore-certificate-errors-spki-list", "abc="},
      {"force-device-scale-factor", "1.5"},
      {"disable-gpu", ""},
      {"enable-logging", "stderr"},
      {"proxy-server", "http://127.0.0.1:3128"},
  };
  std::vector<std::string> dropped;
  const auto args = MakeEngineArgs(BaseConfig(), ordinary, &dropped);
  for (const auto& [name, value] : ordinary) {
    EXPECT_THAT(args, Contains(value.empty() ? "--" + name : "--" + name + "=" + value));
  }
  EXPECT_THAT(dropped, ::testing::IsEmpty());
}

// Disabling these features turns site isolation off; other features stay disabled.
TEST(EngineSwitchesTest, KeepsSiteIsolationOnInADisabledFeatureList) {
  const struct {
    const char* features;
    const char* passed;  // null: no --disable-features at all
    std::vector<std::string> dropped;
  } cases[] = {
      {"Translate,IsolateOrigins,site-per-process,MediaRouter",
       "Translate,MediaRouter",
       {"--disable-features=IsolateOrigins", "--disable-features=site-per-process"}},
      {"SitePerProcess", nullptr, {"--disable-features=SitePerProcess"}},
      {"Translate", "Translate", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.features);
    std::vector<std::string> dropped;
    const auto args = MakeEngineArgs(BaseConfig(), {{"disable-features", c.features}}, &dropped);
    const auto it = std::find_if(args.begin(), args.end(), [](const std::string& arg) {
      return arg.rfind("--disable-features", 0) == 0;
    });
    if (c.passed) {
      EXPECT_THAT(args, Contains(std::string("--disable-features=") + c.passed));
    } else {
      EXPECT_EQ(it, args.end()) << *it;
    }
    EXPECT_EQ(dropped, c.dropped);
  }
}

}  // namespace
}  // namespace cefrt
