/*
 * Checks how SimpleHandler keeps its list of browsers, when it ends the message loop, and which
 * handler interfaces it offers. A browser enters the list through OnAfterCreated and leaves it
 * through OnBeforeClose. The tests see this from outside: HasOneRef on a fake browser turns false
 * while the handler holds it, and the runtime's call log gains CefQuitMessageLoop when a close
 * leaves the list empty. A style mismatch between handler and browser ends the process, so those
 * cases run as death tests.
 */
#include "handler/simple_handler.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/shell/shell_test.h"

namespace {

using cef_testing::FakeBrowser;
using cefrt::MenuModelImpl;
using testing::ElementsAre;
using testing::IsEmpty;

// Sets the style before the browser can reach OnAfterCreated, which compares it with the handler's
// own style and stops the process if they differ.
CefRefPtr<FakeBrowser> MakeBrowser(int id, cef_runtime_style_t style) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(id);
  browser->host()->set_runtime_style(style);
  return browser;
}

// GoogleTest builds a new fixture for each test, so the list starts empty every time. The handler
// already exists when a test body begins, so a test that needs no live handler has to use another
// fixture.
class SimpleHandlerTest : public ShellTest {
 protected:
  CefRefPtr<SimpleHandler> handler_ = new SimpleHandler(/*is_alloy_style=*/true);
  CefRefPtr<FakeBrowser> first_ = MakeBrowser(1, CEF_RUNTIME_STYLE_ALLOY);
  CefRefPtr<FakeBrowser> second_ = MakeBrowser(2, CEF_RUNTIME_STYLE_ALLOY);
};

class CloseOrderTest : public SimpleHandlerTest, public testing::WithParamInterface<bool> {};

// Both browsers are listed in the order 1, 2. With the parameter true, browser 1 closes first and
// leaves the front of the list; with false, browser 2 leaves the back.
TEST_P(CloseOrderTest, ClosingTheLastListedBrowserQuitsTheLoopOnce) {
  const bool first_closes_first = GetParam();
  CefRefPtr<FakeBrowser> earlier = first_closes_first ? first_ : second_;
  CefRefPtr<FakeBrowser> later = first_closes_first ? second_ : first_;
  handler_->OnAfterCreated(first_.get());
  handler_->OnAfterCreated(second_.get());

  handler_->OnBeforeClose(earlier.get());
  // One browser is still listed here, so a quit at this point would end the loop under an open
  // browser.
  EXPECT_THAT(runtime().calls.calls(), IsEmpty());

  handler_->OnBeforeClose(later.get());
  // ElementsAre matches the whole log, so a second quit would fail as surely as a missing one.
  EXPECT_THAT(runtime().calls.calls(), ElementsAre("CefQuitMessageLoop"));
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, CloseOrderTest, testing::Bool());

TEST_F(SimpleHandlerTest, BrowsersAreMatchedByIdentityNotByObject) {
  handler_->OnAfterCreated(first_.get());
  // A different object with the same id 1 is passed in. If the handler compared pointers it would
  // not find the listed entry, first_ would stay held and no quit would be logged.
  handler_->OnBeforeClose(MakeBrowser(1, CEF_RUNTIME_STYLE_ALLOY).get());
  EXPECT_THAT(runtime().calls.calls(), ElementsAre("CefQuitMessageLoop"));
  // The fixture's own reference is the last one, which shows that the entry removed was the
  // original object.
  EXPECT_TRUE(first_->HasOneRef());
}

// A close for a browser that was never listed must not remove a neighbour. Browser 2 closes while
// 1 is listed: 1 stays held and the log stays empty until 1 itself closes.
TEST_F(SimpleHandlerTest, ClosingAnUnlistedBrowserLeavesTheListedOnesAndTheLoop) {
  handler_->OnAfterCreated(first_.get());

  handler_->OnBeforeClose(second_.get());
  EXPECT_THAT(runtime().calls.calls(), IsEmpty());
  EXPECT_FALSE(first_->HasOneRef());

  handler_->OnBeforeClose(first_.get());
  EXPECT_THAT(runtime().calls.calls(), ElementsAre("CefQuitMessageLoop"));
}

// The quit depends on the list being empty after the close, not on an entry having been removed.
TEST_F(SimpleHandlerTest, ClosingAnUnlistedBrowserWithNoneListedQuits) {
  handler_->OnBeforeClose(first_.get());
  EXPECT_THAT(runtime().calls.calls(), ElementsAre("CefQuitMessageLoop"));
}

TEST_F(SimpleHandlerTest, ListHoldsEachBrowserUntilItCloses) {
  // Baseline for the checks below: if something else already held the browser, HasOneRef could not
  // show what the handler does.
  ASSERT_TRUE(first_->HasOneRef());
  handler_->OnAfterCreated(first_.get());
  handler_->OnAfterCreated(second_.get());
  EXPECT_FALSE(first_->HasOneRef());
  EXPECT_FALSE(second_->HasOneRef());

  handler_->OnBeforeClose(first_.get());
  EXPECT_TRUE(first_->HasOneRef());
  EXPECT_FALSE(second_->HasOneRef());
}

// A false return tells CEF to carry on with its normal close. The browser stays listed until
// OnBeforeClose, so DoClose must neither release it nor quit the loop.
TEST_F(SimpleHandlerTest, DoCloseLetsTheStandardCloseGoOnAndKeepsTheBrowserListed) {
  handler_->OnAfterCreated(first_.get());
  EXPECT_FALSE(handler_->DoClose(first_.get()));
  EXPECT_FALSE(first_->HasOneRef());
  EXPECT_THAT(runtime().calls.calls(), IsEmpty());
}

// One pairing of a handler with a browser of the other style. The values text is appended to a
// regular expression, hence the escaped parentheses and dot.
struct StyleMismatch {
  const char* name;
  bool is_alloy_style;
  cef_runtime_style_t browser_style;
  const char* values;  // the "(a vs. b)" part, escaped
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const StyleMismatch& c, std::ostream* os) {
  *os << c.name;
}

class RuntimeStyleDeathTest : public ShellTestWithParam<StyleMismatch> {};

TEST_P(RuntimeStyleDeathTest, BrowserInTheOtherStyleStopsTheProcess) {
  // This style runs the test binary again for the child process instead of continuing from a plain
  // fork, which matters when other threads may exist. It must be set before EXPECT_DEATH.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StyleMismatch& c = GetParam();
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(c.is_alloy_style);
  CefRefPtr<FakeBrowser> browser = MakeBrowser(1, c.browser_style);

  // The pattern pins the source position of the check as well as its text, so moving the check
  // within the handler's file means updating it here. The handler's style is the left operand and
  // the browser's the right.
  EXPECT_DEATH(handler->OnAfterCreated(browser.get()),
               std::string("FATAL:simple_handler\\.cc\\(92\\)\\] Check failed: "
                           "is_alloy_style_ \\? CEF_RUNTIME_STYLE_ALLOY : "
                           "CEF_RUNTIME_STYLE_CHROME == "
                           "browser->GetHost\\(\\)->GetRuntimeStyle\\(\\) ") +
                   c.values);
}

// The numbers follow the operand order: an Alloy handler given a Chrome browser reports 2 vs. 1,
// and the reverse pairing reports 1 vs. 2.
INSTANTIATE_TEST_SUITE_P(Mismatches, RuntimeStyleDeathTest,
                         testing::Values(StyleMismatch{"AlloyHandlerChromeBrowser", true,
                                                       CEF_RUNTIME_STYLE_CHROME, "\\(2 vs\\. 1\\)"},
                                         StyleMismatch{"ChromeHandlerAlloyBrowser", false,
                                                       CEF_RUNTIME_STYLE_ALLOY, "\\(1 vs\\. 2\\)"}),
                         [](const testing::TestParamInfo<StyleMismatch>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SimpleHandlerTest, BrowserInTheHandlersStyleIsAccepted) {
  CefRefPtr<SimpleHandler> chrome_handler = new SimpleHandler(/*is_alloy_style=*/false);
  CefRefPtr<FakeBrowser> chrome_browser = MakeBrowser(3, CEF_RUNTIME_STYLE_CHROME);
  chrome_handler->OnAfterCreated(chrome_browser.get());
  handler_->OnAfterCreated(first_.get());
  // Being held proves that the browser was listed, so OnAfterCreated got past its style check for
  // both styles.
  EXPECT_FALSE(chrome_browser->HasOneRef());
  EXPECT_FALSE(first_->HasOneRef());
}

// Derives from ShellTest directly because the other fixture creates a handler up front, and the
// first assertion needs there to be none.
class SimpleHandlerInstanceTest : public ShellTest {};

TEST_F(SimpleHandlerInstanceTest, IsTheHandlerOnlyWhileItLives) {
  ASSERT_EQ(nullptr, SimpleHandler::Instance());
  CefRefPtr<SimpleHandler> handler = new SimpleHandler(true);
  EXPECT_EQ(handler.get(), SimpleHandler::Instance());
  // Drops the test's reference, which destroys the handler. Instance must then give null rather
  // than the address of a dead object.
  handler = nullptr;
  EXPECT_EQ(nullptr, SimpleHandler::Instance());
}

// Compared as the one base object, so the identity shows whatever interface was returned.
typedef std::function<CefRefPtr<CefBaseRefCounted>(SimpleHandler&)> Getter;

TEST_F(SimpleHandlerTest, HandsOutItselfForTheAreasItHandlesAndNothingForTheRest) {
  const CefBaseRefCounted* self = handler_.get();
  const struct {
    const char* name;
    Getter get;
  } handled[] = {
      {"ContextMenu", [](SimpleHandler& h) { return h.GetContextMenuHandler(); }},
      {"Display", [](SimpleHandler& h) { return h.GetDisplayHandler(); }},
      {"Focus", [](SimpleHandler& h) { return h.GetFocusHandler(); }},
      {"Keyboard", [](SimpleHandler& h) { return h.GetKeyboardHandler(); }},
      {"LifeSpan", [](SimpleHandler& h) { return h.GetLifeSpanHandler(); }},
      {"Load", [](SimpleHandler& h) { return h.GetLoadHandler(); }},
      {"Request", [](SimpleHandler& h) { return h.GetRequestHandler(); }},
  };
  for (const auto& g : handled) {
    // The name is streamed because a failure in the loop would otherwise not tell which getter was
    // wrong.
    EXPECT_EQ(self, g.get(*handler_).get()) << g.name;
  }

  const struct {
    const char* name;
    Getter get;
  } left_to_the_engine[] = {
      {"Audio", [](SimpleHandler& h) { return h.GetAudioHandler(); }},
      {"Command", [](SimpleHandler& h) { return h.GetCommandHandler(); }},
      {"Dialog", [](SimpleHandler& h) { return h.GetDialogHandler(); }},
      {"Download", [](SimpleHandler& h) { return h.GetDownloadHandler(); }},
      {"Drag", [](SimpleHandler& h) { return h.GetDragHandler(); }},
      {"Find", [](SimpleHandler& h) { return h.GetFindHandler(); }},
      {"Frame", [](SimpleHandler& h) { return h.GetFrameHandler(); }},
      {"Permission", [](SimpleHandler& h) { return h.GetPermissionHandler(); }},
      {"JSDialog", [](SimpleHandler& h) { return h.GetJSDialogHandler(); }},
      {"Print", [](SimpleHandler& h) { return h.GetPrintHandler(); }},
      {"Render", [](SimpleHandler& h) { return h.GetRenderHandler(); }},
  };
  // A null handler leaves that area to CEF's default behaviour.
  for (const auto& g : left_to_the_engine) {
    EXPECT_EQ(nullptr, g.get(*handler_).get()) << g.name;
  }
}

TEST_F(SimpleHandlerTest, ResourceRequestsGoToTheHandlerWithDefaultHandlingUntouched) {
  const CefBaseRefCounted* self = handler_.get();
  CefRefPtr<CefRequest> request = CefRequest::Create();
  // GetResourceRequestHandler belongs to the IO thread and stops the process when called
  // elsewhere.
  runtime().RunOnIoThread([&] {
    // The flag is passed by reference, so both starting values are tried. With false alone, a
    // handler that always wrote false would go unnoticed.
    for (bool disable : {false, true}) {
      bool disable_default_handling = disable;
      CefRefPtr<CefResourceRequestHandler> got = handler_->GetResourceRequestHandler(
          first_.get(), first_->GetMainFrame(), request, /*is_navigation=*/true,
          /*is_download=*/false, "https://viewer.quintar.example", disable_default_handling);
      EXPECT_EQ(self, static_cast<CefBaseRefCounted*>(got.get()));
      EXPECT_EQ(disable, disable_default_handling);

      // Requests no page made come without a browser or frame.
      disable_default_handling = disable;
      got = handler_->GetResourceRequestHandler(nullptr, nullptr, request, false, false,
                                                CefString(), disable_default_handling);
      EXPECT_EQ(self, static_cast<CefBaseRefCounted*>(got.get()));
      EXPECT_EQ(disable, disable_default_handling);
    }
  });
}

// The model starts with three entries, two items and a separator, and must end with none. CEF
// shows no menu for an empty model.
TEST_F(SimpleHandlerTest, ContextMenuIsEmptiedSoNoneShows) {
  CefRefPtr<MenuModelImpl> model = new MenuModelImpl;
  model->AddItem(100, "Back");
  model->AddSeparator();
  model->AddItem(101, "Reload");

  handler_->OnBeforeContextMenu(first_.get(), first_->GetMainFrame(), nullptr, model.get());

  EXPECT_EQ(0u, model->GetCount());
}

}  // namespace
