// The native title path on Linux, against real X windows on a private Xvfb.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"
#include "tests/x11/x_server.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeBrowserView;
using cefrt::x11::testing::XServer;

// A property as the server holds it.
struct Property {
  std::string type;  // atom name, empty when the property is not set
  // Raw bytes in the encoding that |type| implies: U+00E9 is "\xe9" in a STRING and "\xc3\xa9" in
  // a UTF8_STRING.
  std::string bytes;
  bool operator==(const Property& o) const { return type == o.type && bytes == o.bytes; }
};

void PrintTo(const Property& p, std::ostream* os) {
  *os << p.type << " \"" << p.bytes << "\"";
}

// The test's own connection: makes windows and reads their names.
class XConnection {
 public:
  // xcb_connect() does not return null on failure but a connection in an error state, so ok() has
  // to be asked before the connection is used.
  explicit XConnection(const std::string& display)
      : connection_(xcb_connect(display.c_str(), nullptr)) {}
  ~XConnection() { xcb_disconnect(connection_); }

  bool ok() const { return !xcb_connection_has_error(connection_); }

  // Makes a window that is never mapped, which is enough for properties. Both names are written
  // with type STRING, so a later write to _NET_WM_NAME as UTF8_STRING shows in the type as well as
  // in the bytes.
  xcb_window_t CreateWindow(const std::string& name) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    for (xcb_atom_t property : {Atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                          static_cast<uint32_t>(name.size()), name.data());
    }
    // XCB buffers requests, and the server keeps no order between different connections. Without
    // this round trip the handler, on its own connection, could name the window before the server
    // has created it.
    Sync();
    return window;
  }

  void DestroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    Sync();
  }

  // Returns an empty Property when the property is not set or the request fails, for instance
  // because the window is gone. A property set to an empty string still has its type, so
  // {"UTF8_STRING", ""} differs from one that was never set.
  Property Read(xcb_window_t window, const char* property) {
    // The 0 after the connection leaves the property in place after reading. The length is counted
    // in 32-bit units, so 1 << 16 allows up to 262144 bytes.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, Atom(property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                               nullptr);
    Property result;
    if (reply && reply->type != XCB_ATOM_NONE) {
      result.type = AtomName(reply->type);
      result.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<size_t>(xcb_get_property_value_length(reply)));
    }
    // Replies are allocated with malloc and belong to the caller. The bytes were copied above, and
    // a null reply does no harm here.
    std::free(reply);
    return result;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    if (std::strcmp(name, "WM_NAME") == 0) return XCB_ATOM_WM_NAME;
    // With 0 for only_if_exists the server creates a name it does not know yet, so XCB_ATOM_NONE
    // below stands for a failed request.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  std::string AtomName(xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    std::string name;
    // The name in the reply is not NUL-terminated, so its length has to be passed along.
    if (reply) name.assign(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
  }

  // Waits until the server has handled everything sent so far: it works through one connection's
  // requests in order, so a reply to this last one means the earlier ones are done. The reply
  // itself is of no interest.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
};

class NativeTitleTest : public ShellTest {
 protected:
  // One connection for the suite: Xvfb resets when its last client leaves, and refuses
  // connections for a moment while it does.
  static void SetUpTestSuite() {
    outcome_ = XServer::Start(/*with_window_manager=*/false);
    // Without a server x_ stays null; SetUp() then leaves before anything uses it.
    if (outcome_.server) x_ = std::make_unique<XConnection>(outcome_.server->display_name());
  }
  static void TearDownTestSuite() {
    // The connection goes first, while its server is still running.
    x_.reset();
    outcome_ = {};
  }

  void SetUp() override {
    ShellTest::SetUp();
    // GTEST_SKIP and a failed ASSERT both return from SetUp(), and GoogleTest then does not run
    // the test body. The tests can therefore use x_ without checking it.
    if (!outcome_.skip_reason.empty()) GTEST_SKIP() << outcome_.skip_reason;
    ASSERT_TRUE(outcome_.server) << outcome_.failure;
    ASSERT_TRUE(x_->ok());
    // The handler connects to the display the process was given, as the shell does.
    setenv("DISPLAY", outcome_.server->display_name().c_str(), 1);
  }

  // A browser whose host's native window is |window|.
  static CefRefPtr<FakeBrowser> BrowserIn(xcb_window_t window) {
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
    browser->host()->set_window_handle(window);
    return browser;
  }

  // GoogleTest calls the suite set-up for the derived parameterized suite as well, so these two
  // are filled and emptied once per suite, not once per program.
  static inline XServer::Outcome outcome_;
  static inline std::unique_ptr<XConnection> x_;
};

// What both names read as while nobody has touched a window made by CreateWindow("initial").
const Property kInitial = {"STRING", "initial"};

struct TitleCase {
  const char* name;
  bool is_alloy_style;
  std::u16string title;
  Property net_wm_name;  // afterwards
  Property wm_name;
};

class NativeTitleCaseTest : public NativeTitleTest,
                            public testing::WithParamInterface<TitleCase> {};

void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.name;
}

TEST_P(NativeTitleCaseTest, TitleOfABrowserWithoutAViewNamesItsNativeWindow) {
  const TitleCase& c = GetParam();
  const xcb_window_t window = x_->CreateWindow("initial");
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(c.is_alloy_style);

  handler->OnTitleChange(BrowserIn(window).get(), c.title);

  // x_ is not the handler's connection, so these reads see the new title only if the server
  // already has it when OnTitleChange() returns.
  EXPECT_EQ(c.net_wm_name, x_->Read(window, "_NET_WM_NAME"));
  EXPECT_EQ(c.wm_name, x_->Read(window, "WM_NAME"));
}

// _NET_WM_NAME is UTF-8 whenever it is written, while WM_NAME depends on the title. "été" fits in
// Latin-1 and becomes the STRING "\xe9t\xe9"; U+03A9 lies above 0xFF, so that title goes into
// WM_NAME as UTF8_STRING. An empty title is still written, which the changed type of _NET_WM_NAME
// shows.
INSTANTIATE_TEST_SUITE_P(
    Titles, NativeTitleCaseTest,
    testing::Values(
        TitleCase{"Ascii", true, u"Aurelith", {"UTF8_STRING", "Aurelith"}, {"STRING", "Aurelith"}},
        TitleCase{"Latin1",
                  true,
                  u"\u00e9t\u00e9",
                  {"UTF8_STRING", "\xc3\xa9t\xc3\xa9"},
                  {"STRING", "\xe9t\xe9"}},
        TitleCase{"BeyondLatin1",
                  true,
                  u"\u03a9 \u2713 \U0001F600",
                  {"UTF8_STRING", "\xce\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80"},
                  {"UTF8_STRING", "\xce\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80"}},
        TitleCase{"Empty", true, u"", {"UTF8_STRING", ""}, {"STRING", ""}},
        TitleCase{"ChromeStyleKeepsTheCaption", false, u"\u00e9t\u00e9", kInitial, kInitial}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// Gives the handler both possible targets at once, a native window handle and a browser view in a
// Views window, and expects the title in the latter alone.
TEST_F(NativeTitleTest, ViewsHostedBrowserTitlesItsViewsWindowNotTheNativeOne) {
  const xcb_window_t window = x_->CreateWindow("initial");
  CefRefPtr<FakeBrowser> browser = BrowserIn(window);
  CefBrowserView::CreateBrowserView(nullptr, "about:blank", CefBrowserSettings(), nullptr, nullptr,
                                    nullptr);
  CefRefPtr<FakeBrowserView> view = runtime().browser_views.back().view;
  view->set_browser(browser.get());
  CefRefPtr<CefWindow> views_window = CefWindow::CreateTopLevelWindow(nullptr);
  views_window->AddChildView(view.get());
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(/*is_alloy_style=*/true);

  handler->OnTitleChange(browser.get(), u"\u00e9t\u00e9");

  EXPECT_EQ(u"\u00e9t\u00e9", views_window->GetTitle().ToString16());
  EXPECT_EQ(kInitial, x_->Read(window, "_NET_WM_NAME"));
  EXPECT_EQ(kInitial, x_->Read(window, "WM_NAME"));
}

TEST_F(NativeTitleTest, AWindowThatWentAwayTakesItsTitleAlongAndTheNextOneIsNamed) {
  const xcb_window_t gone = x_->CreateWindow("gone");
  x_->DestroyWindow(gone);
  const xcb_window_t window = x_->CreateWindow("initial");
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(/*is_alloy_style=*/true);

  // The server answers a write to a destroyed window with an error. That must cost this one title
  // and not keep the same handler from naming the next window.
  handler->OnTitleChange(BrowserIn(gone).get(), u"lost");
  handler->OnTitleChange(BrowserIn(window).get(), u"kept");

  const Property kept = {"STRING", "kept"};
  EXPECT_EQ(kept, x_->Read(window, "WM_NAME"));
}

}  // namespace
