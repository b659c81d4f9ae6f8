// The window guard, checked through what a client and the window manager see: a later
// top-level window of the protected window's client is never shown, whatever it asks for.
#include "tests/x11/x11_test_support.h"  // first: gtest must precede Xlib's None macro

#include "cef/x11/window_guard.h"

namespace cefrt::x11::testing {
namespace {

constexpr unsigned long kPid = 7171;
constexpr unsigned long kMask = 0x1fffff;

TEST(UnexpectedTopLevelTest, OnlyLaterManagedTopLevelsOfTheSameClient) {
  constexpr WindowId kRoot = 0x50d, kProtected = 0x600002;
  struct Case {
    const char* what;
    WindowId window;
    bool override_redirect;
    WindowId parent;
    WindowId protected_window;
    bool unexpected;
  } cases[] = {
      {"a later top-level of the same client", 0x600016, false, kRoot, kProtected, true},
      {"the protected window itself", kProtected, false, kRoot, kProtected, false},
      {"a menu or a <select> list (override-redirect)", 0x600020, true, kRoot, kProtected, false},
      {"a child window", 0x600021, false, 0x600002, kProtected, false},
      {"another client's window", 0x800001, false, kRoot, kProtected, false},
      {"anything before a window is protected", 0x600016, false, kRoot, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUnexpectedTopLevel(c.window, c.override_redirect, c.parent, kRoot,
                                   c.protected_window, kMask),
              c.unexpected)
        << c.what;
  }
}

template <typename Environment>
class WindowGuardTest : public XServerTest<Environment> {};
TYPED_TEST_SUITE(WindowGuardTest, BothEnvironments, EnvironmentNames);

TYPED_TEST(WindowGuardTest, LaterWindowsOfTheClientAreNeverShown) {
  Recorder<WindowId> hidden;
  WindowGuard guard(this->services(), hidden.Callback());
  TestClient& client = this->client();
  const Window first = this->CreateManagedWindow(kPid);
  guard.Protect(first);
  ASSERT_TRUE(Fence(this->services()));

  // The test client plays the engine: same client as the protected window. Like the engine,
  // it maps the window a moment after making it.
  Display* display = client.display();
  const Window popup = XCreateSimpleWindow(display, client.root(), 0, 0, 200, 100, 0, 0, 0);
  client.Sync();
  ASSERT_TRUE(Fence(this->services()));
  client.SetPid(popup, kPid);
  XMapWindow(display, popup);
  client.Sync();
  ASSERT_TRUE(hidden.WaitForCount(1));
  EXPECT_EQ(hidden.values(), std::vector<WindowId>{popup});
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(client.display(), popup, &attributes));
  EXPECT_EQ(attributes.map_state, IsUnviewable) << "mapped, but under a window never shown";
  if (this->kWindowManager) {
    ASSERT_TRUE(Fence(this->services()));
    client.Sync();
    EXPECT_FALSE(client.InClientList(popup)) << "the window manager took it on";
  }
  EXPECT_EQ(client.MapState(first), IsViewable);
}

TYPED_TEST(WindowGuardTest, OtherClientsAndUnmanagedWindowsAreLeftAlone) {
  Recorder<WindowId> hidden;
  WindowGuard guard(this->services(), hidden.Callback());
  const Window first = this->CreateManagedWindow(kPid);
  guard.Protect(first);
  ASSERT_TRUE(Fence(this->services()));

  TestClient other(this->outcome_.server->display_name());
  ASSERT_TRUE(other.ok());
  const Window elsewhere = other.CreateClientWindow(kPid + 1);
  Display* display = this->client().display();
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  const Window menu = XCreateWindow(display, this->client().root(), 10, 10, 50, 50, 0,
                                    CopyFromParent, InputOutput, CopyFromParent,
                                    CWOverrideRedirect, &attributes);
  XMapWindow(display, menu);
  this->client().Sync();
  EXPECT_TRUE(WaitUntil([&] { return other.MapState(elsewhere) == IsViewable; }));
  EXPECT_TRUE(WaitUntil([&] { return this->client().MapState(menu) == IsViewable; }));
  ASSERT_TRUE(Fence(this->services()));
  EXPECT_TRUE(hidden.values().empty());
}

}  // namespace
}  // namespace cefrt::x11::testing
