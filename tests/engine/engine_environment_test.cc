#include "cef/engine/engine_environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cefrt {
namespace {

using ::testing::UnorderedElementsAreArray;

TEST(EngineEnvironmentTest, OnlyWhatDrawsTypesAndSpeaksPassesWithTheRuntimesOwnOnTop) {
  const char* ours[] = {"DISPLAY=:5",
                        "XAUTHORITY=/run/user/1000/xauth",
                        "LANG=de_DE.UTF-8",
                        "LC_TIME=en_GB.UTF-8",
                        "TZ=Europe/Berlin",
                        "FONTCONFIG_FILE=/etc/fonts/kiosk.conf",
                        "XMODIFIERS=@im=ibus",
                        "GTK_IM_MODULE=xim",
                        "HOME=/home/kiosk",
                        "TMPDIR=/var/tmp",
                        "PATH=/usr/bin",
                        "GTK_MODULES=gail:atk-bridge",
                        "GTK_PATH=/tmp/evil",
                        "CHROME_LOG_FILE=/tmp/urls.log",
                        "LD_PRELOAD=/tmp/hook.so",
                        "LD_LIBRARY_PATH=/tmp/lib",
                        "GOOGLE_API_KEY=k",
                        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
                        "IBUS_ADDRESS=unix:abstract=/home/kiosk/.cache/ibus/dbus-a1",
                        "WAYLAND_DISPLAY=wayland-0",
                        "LC_=odd",
                        "NO_EQUALS_SIGN",
                        nullptr};
  const auto env = EngineEnvironment(ours, {{"HOME", "/tmp/private"}, {"TMPDIR", "/tmp/private"}});
  EXPECT_THAT(env, UnorderedElementsAreArray(
                       {"DISPLAY=:5", "XAUTHORITY=/run/user/1000/xauth", "LANG=de_DE.UTF-8",
                        "LC_TIME=en_GB.UTF-8", "TZ=Europe/Berlin",
                        "FONTCONFIG_FILE=/etc/fonts/kiosk.conf", "XMODIFIERS=@im=ibus",
                        "GTK_IM_MODULE=xim", "HOME=/tmp/private", "TMPDIR=/tmp/private"}));
}

// startx sets no XAUTHORITY: Xlib would look in the engine's HOME and find no key.
TEST(EngineEnvironmentTest, TheXAuthorityFileOfOurHomeIsNamedWhenNoneIsSet) {
  char dir[] = "/tmp/engine-env-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string home(dir), file = home + "/.Xauthority";
  const std::string home_entry = "HOME=" + home;
  const char* ours[] = {"DISPLAY=:0", home_entry.c_str(), nullptr};
  EXPECT_THAT(EngineEnvironment(ours, {}), UnorderedElementsAreArray({"DISPLAY=:0"}));
  std::ofstream(file) << "key";
  EXPECT_THAT(EngineEnvironment(ours, {}), UnorderedElementsAreArray(std::vector<std::string>{
                                               "DISPLAY=:0", "XAUTHORITY=" + file}));
  unlink(file.c_str());
  rmdir(dir);
}

// Only ibus's own module is named: xim types, and GTK's built-in modules need no daemon.
TEST(EngineEnvironmentTest, IbusOwnGtkModuleIsNamedWithTheRouteThatTypes) {
  struct Case {
    std::vector<const char*> ours;
    bool warned;
  } cases[] = {
      {{"GTK_IM_MODULE=ibus", "XMODIFIERS=@im=ibus"}, true},
      {{"GTK_IM_MODULE=ibus"}, true},
      {{"GTK_IM_MODULE=xim", "XMODIFIERS=@im=ibus"}, false},
      {{"GTK_IM_MODULE=ibus-but-not", "XMODIFIERS=@im=ibus"}, false},
      {{"XMODIFIERS=@im=ibus"}, false},
      {{}, false},
  };
  for (Case& c : cases) {
    c.ours.push_back(nullptr);
    const std::string warning = InputMethodWarning(c.ours.data());
    EXPECT_EQ(!warning.empty(), c.warned) << (c.ours.size() > 1 ? c.ours[0] : "(empty)");
    if (c.warned) EXPECT_THAT(warning, ::testing::HasSubstr("GTK_IM_MODULE=xim"));
  }
}

}  // namespace
}  // namespace cefrt
