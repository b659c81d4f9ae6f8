/*
 * Checks that X11Services::Open returns null and explains the failure in one line when DISPLAY is
 * unset, empty or names a display that cannot be opened. Each case changes DISPLAY through a
 * scoped guard, calls Open and searches the error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cef/x11/x11_services.h"

namespace cefrt::x11 {
namespace {

// A display number with no server behind it.
std::string UnusedDisplay() {
  for (int n = 977;; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    // Both paths must be absent, since either one marks the number as taken. If X977 has only a
    // lock file, the loop goes on to 978.
    if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0)
      return ":" + std::to_string(n);
  }
}

class DisplayVariable {
 public:
  explicit DisplayVariable(const std::optional<std::string>& value) {
    // Copied into a string, because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    if (value)
      setenv("DISPLAY", value->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  ~DisplayVariable() {
    if (saved_)
      setenv("DISPLAY", saved_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> saved_;
};

TEST(X11ServicesOpen, FailsWithOneClearLine) {
  const std::string unused = UnusedDisplay();
  struct Case {
    std::optional<std::string> display;
    std::string expected;
  } cases[] = {
      {std::nullopt, "DISPLAY is not set"},
      {"", "DISPLAY is not set"},
      {unused, "cannot open X display \"" + unused + "\" (DISPLAY=\"" + unused + "\")"},
      {"no-such-host-or-display", "cannot open X display \"no-such-host-or-display\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display.value_or("<unset>"));
    // Lives for one iteration, so DISPLAY is restored before the next case.
    DisplayVariable display(c.display);
    std::string error;
    EXPECT_EQ(X11Services::Open(&error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cefrt::x11
