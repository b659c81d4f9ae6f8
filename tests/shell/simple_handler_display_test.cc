// Window titles through Views, the error page and its data URI.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handler/simple_handler.h"
#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeBrowserView;
using cef_testing::FakeFrame;
using cef_testing::FakeWindow;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

struct DataUriCase {
  const char* name;
  // A std::string rather than a C string, so that data after a NUL byte still counts.
  std::string data;
  const char* mime_type;
  const char* uri;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type.
void PrintTo(const DataUriCase& c, std::ostream* os) {
  *os << c.name;
}

class MakeDataUriTest : public ShellTestWithParam<DataUriCase> {};

TEST_P(MakeDataUriTest, IsTheUriEncodedBase64OfEveryByte) {
  const DataUriCase& c = GetParam();
  EXPECT_EQ(c.uri, MakeDataUri(c.data, c.mime_type));
}

// For "hi" base64 gives "aGk=", and URI encoding turns the padding into "%3D". The bytes 0xFB 0xFF
// split into the six-bit values 62, 63 and 60, which gives "+/8=" and so "%2B%2F8%3D". The
// explicit length 3 keeps the literal from ending at its NUL.
INSTANTIATE_TEST_SUITE_P(
    Vectors, MakeDataUriTest,
    testing::Values(
        DataUriCase{"Empty", "", "text/html", "data:text/html;base64,"},
        DataUriCase{"NoPadding", "Man", "text/html", "data:text/html;base64,TWFu"},
        DataUriCase{"PaddingIsEncoded", "hi", "text/plain", "data:text/plain;base64,aGk%3D"},
        DataUriCase{"PlusAndSlashAreEncoded", "\xfb\xff", "application/octet-stream",
                    "data:application/octet-stream;base64,%2B%2F8%3D"},
        DataUriCase{"NulBytesCount", std::string("a\0b", 3), "text/html",
                    "data:text/html;base64,YQBi"},
        DataUriCase{"Utf8Bytes", "\xc3\xa9", "text/html", "data:text/html;base64,w6k%3D"}),
    [](const testing::TestParamInfo<DataUriCase>& info) { return std::string(info.param.name); });

class SimpleHandlerDisplayTest : public ShellTest {
 protected:
  CefRefPtr<FakeBrowser> browser_ = new FakeBrowser(1);
};

// A browser view of |browser| as the runtime makes it, framed by a window unless |framed| is
// false.
CefRefPtr<FakeWindow> HostInBrowserView(CefRefPtr<FakeBrowser> browser, bool framed) {
  // The returned view is not used: set_browser() belongs to the fake type, which is taken from the
  // runtime's record of the view just made. The same holds for the window below.
  CefBrowserView::CreateBrowserView(nullptr, "about:blank", CefBrowserSettings(), nullptr, nullptr,
                                    nullptr);
  CefRefPtr<FakeBrowserView> view = cef_testing::FakeRuntime::Get().browser_views.back().view;
  view->set_browser(browser.get());
  // Without a frame there is no window to return, so callers that pass false must not use the
  // result.
  if (!framed) return nullptr;
  CefRefPtr<CefWindow> window = CefWindow::CreateTopLevelWindow(nullptr);
  window->AddChildView(view.get());
  return cef_testing::FakeRuntime::Get().windows.back().window;
}

TEST_F(SimpleHandlerDisplayTest, TitleOfAViewsHostedBrowserGoesToItsWindowInEitherStyle) {
  for (const bool is_alloy_style : {true, false}) {
    SCOPED_TRACE(is_alloy_style ? "alloy" : "chrome");
    // The same browser_ goes into a new view on each pass, so the runtime starts over rather than
    // keeping the first pass's view of it.
    runtime().Reset();
    CefRefPtr<SimpleHandler> handler = new SimpleHandler(is_alloy_style);
    CefRefPtr<FakeWindow> window = HostInBrowserView(browser_, /*framed=*/true);

    handler->OnTitleChange(browser_.get(), u"Aurelith \u2014 \u00e9t\u00e9");
    EXPECT_EQ(u"Aurelith \u2014 \u00e9t\u00e9", window->GetTitle().ToString16());
    // An empty title is a title like others: it must replace the old one, not be skipped.
    handler->OnTitleChange(browser_.get(), "");
    EXPECT_EQ(u"", window->GetTitle().ToString16());
    // One call for each title change, the empty one included.
    EXPECT_EQ(2, window->log().Count("SetTitle"));
  }
}

TEST_F(SimpleHandlerDisplayTest, TitleOfABrowserViewWithoutAWindowIsDropped) {
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(/*is_alloy_style=*/true);
  HostInBrowserView(browser_, /*framed=*/false);
  handler->OnTitleChange(browser_.get(), "Dropped");
  // The handler must not make a window just to have somewhere to put the title.
  EXPECT_THAT(runtime().windows, IsEmpty());
}

// What the error page must be, byte for byte, before it is made a data URI.
std::string ExpectedPage(const std::string& url_html, const std::string& error_html, int code) {
  // Nothing is escaped here, so callers pass both strings already escaped for HTML. The code goes
  // in as a signed decimal: -105 gives "(-105)".
  return "<html><body bgcolor=\"white\"><h2>Failed to load URL " + url_html + " with error " +
         error_html + " (" + std::to_string(code) + ").</h2></body></html>";
}

struct LoadErrorCase {
  const char* name;
  bool is_alloy_style;
  cef_errorcode_t code;
  const char* error_text;
  const char* failed_url;
  bool in_sub_frame;
  const char* page;  // the exact page shown, or null for none
};

void PrintTo(const LoadErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadErrorTest : public ShellTestWithParam<LoadErrorCase> {};

TEST_P(LoadErrorTest, ShowsTheShellsPageInTheFailedFrame) {
  const LoadErrorCase& c = GetParam();
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(c.is_alloy_style);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  CefRefPtr<FakeFrame> sub_frame = new FakeFrame(browser.get(), /*is_main=*/false);
  // The case picks which of the two frames fails; the remaining one is kept as |other| to show
  // that the page does not land there.
  CefRefPtr<FakeFrame> failed = c.in_sub_frame ? sub_frame : browser->main_frame();
  CefRefPtr<FakeFrame> other = c.in_sub_frame ? browser->main_frame() : sub_frame;

  handler->OnLoadError(browser.get(), failed.get(), c.code, c.error_text, c.failed_url);

  if (c.page) {
    // Ensures exactly one load before index 0 is read. The prefix is checked by itself because the
    // next comparison builds its expected value with MakeDataUri too, whose output the vectors
    // above pin down.
    ASSERT_THAT(failed->loaded_urls(), ElementsAre(StartsWith("data:text/html;base64,")));
    EXPECT_EQ(MakeDataUri(c.page, "text/html"), failed->loaded_urls()[0]);
  } else {
    EXPECT_THAT(failed->loaded_urls(), IsEmpty());
  }
  // Holds for cases with a page as well as for those without one.
  EXPECT_THAT(other->loaded_urls(), IsEmpty());
}

// The cases keep c_str() pointers into this string and the next, so both must live as long as the
// cases do and cannot be temporaries.
const std::string kPlainPage =
    ExpectedPage("https://viewer.quintar.example/aurelith/", "net::ERR_NAME_NOT_RESOLVED", -105);
// The escaped form of the address and text in "AddressAndTextCannotAddMarkup". For example,
// ?q='1'&r=2 becomes ?q=&#39;1&#39;&amp;r=2. Each character is escaped once: escaping the
// ampersands after the angle brackets would turn &lt; into &amp;lt; and fail here.
const std::string kHostilePage = ExpectedPage(
    "https://a.example/&lt;/h2&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;?q=&#39;1&#39;"
    "&amp;r=2",
    "net::&lt;b&gt;&amp;&quot;&#39;", -102);

// "NonAsciiStaysUtf8" splits its literal after \xa9 because a hex escape takes in as many hex
// digits as follow, and the "c" of "chec" is one. That case also spells out its page instead of
// calling ExpectedPage. The last two cases have a null page: an aborted load, and a handler that
// is not in Alloy style.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadErrorTest,
    testing::Values(
        LoadErrorCase{"NameNotResolved", true, ERR_NAME_NOT_RESOLVED, "net::ERR_NAME_NOT_RESOLVED",
                      "https://viewer.quintar.example/aurelith/", false, kPlainPage.c_str()},
        LoadErrorCase{"SubFrameGetsThePage", true, ERR_NAME_NOT_RESOLVED,
                      "net::ERR_NAME_NOT_RESOLVED", "https://viewer.quintar.example/aurelith/",
                      true, kPlainPage.c_str()},
        LoadErrorCase{"AddressAndTextCannotAddMarkup", true, ERR_CONNECTION_REFUSED, "net::<b>&\"'",
                      "https://a.example/</h2><script>alert(\"x\")</script>?q='1'&r=2", false,
                      kHostilePage.c_str()},
        LoadErrorCase{"NonAsciiStaysUtf8", true, ERR_FAILED,
                      "\xc3\xa9"
                      "chec",
                      "https://b.example/\xe2\x9c\x93", false,
                      "<html><body bgcolor=\"white\"><h2>Failed to load URL "
                      "https://b.example/\xe2\x9c\x93 with error \xc3\xa9"
                      "chec (-2).</h2></body></html>"},
        LoadErrorCase{"AbortedShowsNothing", true, ERR_ABORTED, "net::ERR_ABORTED",
                      "https://viewer.quintar.example/", false, nullptr},
        LoadErrorCase{"ChromeStyleShowsNothing", false, ERR_NAME_NOT_RESOLVED,
                      "net::ERR_NAME_NOT_RESOLVED", "https://viewer.quintar.example/", false,
                      nullptr}),
    [](const testing::TestParamInfo<LoadErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
