/*
 * Checks how an environment is cut down for the engine and how the input method daemon is located
 * from it. The functions under test take an environ-style array of "NAME=value" strings ended by
 * nullptr, so the tests pass arrays of their own and leave the process environment alone.
 * Filtering, daemon lookup and the yes-or-no module question are tested apart and share no state.
 * The XAUTHORITY test is the one that needs the disk, because its result turns on whether a file
 * exists.
 */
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
                        "FONTCONFIG_FILE=/tmp/fonts.conf",
                        "FONTCONFIG_PATH=/tmp/fontconfig",
                        "LC_=odd",
                        "NO_EQUALS_SIGN",
                        nullptr};
  // HOME and TMPDIR stand both in the input and in the overrides. The matcher wants exactly the
  // listed entries, so an old value passing through beside the new one would fail, as would the
  // bare "LC_" prefix or the entry without an equals sign.
  const auto env = EngineEnvironment(ours, {{"HOME", "/tmp/private"}, {"TMPDIR", "/tmp/private"}});
  EXPECT_THAT(env, UnorderedElementsAreArray(
                       {"DISPLAY=:5", "XAUTHORITY=/run/user/1000/xauth", "LANG=de_DE.UTF-8",
                        "LC_TIME=en_GB.UTF-8", "TZ=Europe/Berlin", "XMODIFIERS=@im=ibus",
                        "GTK_IM_MODULE=xim", "HOME=/tmp/private", "TMPDIR=/tmp/private"}));
}

// startx sets no XAUTHORITY: Xlib would look in the engine's HOME and find no key.
TEST(EngineEnvironmentTest, TheXAuthorityFileOfOurHomeIsNamedWhenNoneIsSet) {
  char dir[] = "/tmp/engine-env-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string home(dir), file = home + "/.Xauthority";
  const std::string home_entry = "HOME=" + home;
  const char* ours[] = {"DISPLAY=:0", home_entry.c_str(), nullptr};
  // HOME steers the lookup but is not itself passed on, and a missing file adds no XAUTHORITY.
  EXPECT_THAT(EngineEnvironment(ours, {}), UnorderedElementsAreArray({"DISPLAY=:0"}));
  std::ofstream(file) << "key";
  EXPECT_THAT(EngineEnvironment(ours, {}), UnorderedElementsAreArray(std::vector<std::string>{
                                               "DISPLAY=:0", "XAUTHORITY=" + file}));
  // The file goes first, since rmdir removes only an empty directory.
  unlink(file.c_str());
  rmdir(dir);
}

// libibus's own lookup: the variables as given, else the address file of our config directory.
TEST(EngineEnvironmentTest, IbusDaemonIsFoundAsLibibusFindsIt) {
  using Found = std::map<std::string, std::string>;
  const std::string file = "IBUS_ADDRESS_FILE";
  // The file name is made of machine id, host and display. ":12.1" has no host, so "unix" stands
  // there, and the screen ".1" is cut: m1-unix-12. WAYLAND_DISPLAY wins over DISPLAY.
  struct Case {
    std::vector<const char*> ours;
    Found found;
  } cases[] = {
      {{"IBUS_ADDRESS=unix:abstract=/x", "IBUS_ADDRESS_FILE=/f", "DISPLAY=:0"},
       {{"IBUS_ADDRESS", "unix:abstract=/x"}}},
      {{"IBUS_ADDRESS_FILE=/f", "DISPLAY=:0", "HOME=/h"}, {{file, "/f"}}},
      {{"DISPLAY=:0", "HOME=/h"}, {{file, "/h/.config/ibus/bus/m1-unix-0"}}},
      {{"DISPLAY=:12.1", "HOME=/h", "XDG_CONFIG_HOME=/c"}, {{file, "/c/ibus/bus/m1-unix-12"}}},
      {{"DISPLAY=kiosk:3", "HOME=/h"}, {{file, "/h/.config/ibus/bus/m1-kiosk-3"}}},
      {{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:1", "HOME=/h"},
       {{file, "/h/.config/ibus/bus/m1-unix-wayland-0"}}},
      {{"DISPLAY=nonsense", "HOME=/h"}, {}},
      {{"DISPLAY=:", "HOME=/h"}, {}},
      {{"DISPLAY=:0"}, {}},
      {{}, {}},
  };
  for (Case& c : cases) {
    // The terminator gives the empty case size 1, which is why the message below asks for more
    // than 1 before it prints ours[0], a null pointer there.
    c.ours.push_back(nullptr);
    EXPECT_EQ(IbusDaemonVariables(c.ours.data(), "m1"), c.found)
        << (c.ours.size() > 1 ? c.ours[0] : "(empty)");
  }
  const char* no_machine[] = {"DISPLAY=:0", "HOME=/h", nullptr};
  EXPECT_EQ(IbusDaemonVariables(no_machine, ""), Found());
}

TEST(EngineEnvironmentTest, OnlyIbusOwnGtkModuleAsksForTheInputMethodsBus) {
  const char* ibus[] = {"GTK_IM_MODULE=ibus", nullptr};
  const char* xim[] = {"GTK_IM_MODULE=xim", "XMODIFIERS=@im=ibus", nullptr};
  // The whole value must match: beginning with "ibus" is not enough.
  const char* other[] = {"GTK_IM_MODULE=ibus2", nullptr};
  const char* none[] = {nullptr};
  EXPECT_TRUE(UsesIbusModule(ibus));
  EXPECT_FALSE(UsesIbusModule(xim));
  EXPECT_FALSE(UsesIbusModule(other));
  EXPECT_FALSE(UsesIbusModule(none));
}

}  // namespace
}  // namespace cefrt
