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

}  // namespace
}  // namespace cefrt
