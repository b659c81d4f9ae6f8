// The parts of the runtime's double that the shell's tests lean on and that do more than
// record: if these are wrong, the shell's tests prove nothing.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cef/testing/fake_runtime.h"

namespace {

using cef_testing::FakeBrowser;
using cef_testing::FakeBrowserView;
using cef_testing::FakeWindow;
using testing::ElementsAre;

// A window delegate that answers CanClose as told and logs the window events it sees.
class ScriptedWindowDelegate : public CefWindowDelegate {
 public:
  bool can_close = true;
  std::vector<std::string> events;

  void OnWindowCreated(CefRefPtr<CefWindow> window) override { events.push_back("Created"); }
  void OnWindowClosing(CefRefPtr<CefWindow> window) override { events.push_back("Closing"); }
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override { events.push_back("Destroyed"); }
  bool CanClose(CefRefPtr<CefWindow> window) override {
    events.push_back("CanClose");
    return can_close;
  }

 private:
  IMPLEMENT_REFCOUNTING(ScriptedWindowDelegate);
};

// Every test starts and ends with a fresh double, as the shell's tests do.
class TestDoubleTest : public testing::Test {
 protected:
  void SetUp() override { runtime().Reset(); }
  void TearDown() override { runtime().Reset(); }

  static cef_testing::FakeRuntime& runtime() { return cef_testing::FakeRuntime::Get(); }
};

TEST_F(TestDoubleTest, WindowCloseAsksTheDelegateAndOnlyThenEndsTheWindow) {
  CefRefPtr<ScriptedWindowDelegate> delegate = new ScriptedWindowDelegate;
  CefRefPtr<CefWindow> window = CefWindow::CreateTopLevelWindow(delegate.get());
  CefRefPtr<FakeBrowserView> view = new FakeBrowserView;
  window->AddChildView(view.get());

  // The refused close logs a single "CanClose" and leaves the view attached; the accepted one logs
  // the second "CanClose", then "Closing" and "Destroyed".
  delegate->can_close = false;
  window->Close();
  EXPECT_FALSE(window->IsClosed());
  EXPECT_TRUE(view->IsAttached());

  delegate->can_close = true;
  window->Close();
  EXPECT_TRUE(window->IsClosed());
  EXPECT_FALSE(view->IsAttached());
  // Only the test's own `view` reference may remain, so the closed window must have dropped its
  // reference to the child.
  EXPECT_TRUE(view->HasOneRef());
  EXPECT_THAT(delegate->events,
              ElementsAre("Created", "CanClose", "CanClose", "Closing", "Destroyed"));
}

TEST_F(TestDoubleTest, BrowserViewIsFoundByItsBrowsersIdentity) {
  CefRefPtr<CefBrowserView> view = CefBrowserView::CreateBrowserView(
      nullptr, "about:blank", CefBrowserSettings(), nullptr, nullptr, nullptr);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(5);
  // `SetUp` emptied the double, so the view created above is entry 0 of its record.
  runtime().browser_views.at(0).view->set_browser(browser.get());

  // A second object with the same id 5 has to find the view: browsers are matched by identifier,
  // not by pointer. Id 6 and a null browser find nothing.
  EXPECT_EQ(view, CefBrowserView::GetForBrowser(new FakeBrowser(5)));
  EXPECT_EQ(nullptr, CefBrowserView::GetForBrowser(new FakeBrowser(6)));
  EXPECT_EQ(nullptr, CefBrowserView::GetForBrowser(nullptr));
}

TEST_F(TestDoubleTest, MessageLoopRunsItsBodyThenPostedUiTasksUntilQuit) {
  struct Task : CefTask {
    std::function<void()> run;
    void Execute() override { run(); }
    IMPLEMENT_REFCOUNTING(Task);
  };
  std::vector<std::string> ran;
  // Returns what `CefPostTask` says, so the last check can see a refused thread. The task keeps
  // `name` and `quit` by value because it runs after this lambda has returned; `ran` is shared by
  // reference.
  auto post = [&](cef_thread_id_t thread, const std::string& name, bool quit) {
    CefRefPtr<Task> task = new Task;
    task->run = [&ran, name, quit] {
      ran.push_back(name);
      if (quit) CefQuitMessageLoop();
    };
    return CefPostTask(thread, task.get());
  };
  runtime().message_loop_body = [&] {
    ran.push_back("body");
    post(TID_UI, "ui 1", false);
    post(TID_IO, "io", false);
    post(TID_UI, "ui 2 quits", true);
    post(TID_UI, "ui 3", false);
  };

  // The body posts three UI tasks and one IO task. The loop runs "ui 1", then "ui 2 quits" ends
  // it, so "ui 3" stays queued although it was posted before the quit, and "io" is left alone
  // because it belongs to another thread.
  CefRunMessageLoop();

  EXPECT_THAT(ran, ElementsAre("body", "ui 1", "ui 2 quits"));
  // The two left over are "ui 3" and "io", one per thread. Running them appends to `ran`, so the
  // order is checked before this line.
  EXPECT_EQ(2, runtime().RunPendingTasks(TID_UI) + runtime().RunPendingTasks(TID_IO));
  EXPECT_FALSE(post(TID_FILE_BACKGROUND, "no such thread", false));
}

TEST_F(TestDoubleTest, AdvanceTimeRunsUiTasksAsTheyFallDueWithTheClockAtTheirTime) {
  struct Task : CefTask {
    std::function<void()> run;
    void Execute() override { run(); }
    IMPLEMENT_REFCOUNTING(Task);
  };
  std::vector<std::string> ran;
  std::function<void(const std::string&, int64_t)> post = [&](const std::string& name,
                                                              int64_t delay_ms) {
    CefRefPtr<Task> task = new Task;
    task->run = [&, name] {
      ran.push_back(name + "@" + std::to_string(runtime().now_ms));
      // A task that posts again: the new one falls due from the clock's time now.
      if (name == "b") post("b's", 50);
    };
    CefPostDelayedTask(TID_UI, task.get(), delay_ms);
  };
  post("a", 500);
  post("b", 100);
  post("c", 100);
  post("d", 0);
  post("late", 2000);

  EXPECT_EQ(1, runtime().AdvanceTime(0));  // only what is due now
  EXPECT_EQ(4, runtime().AdvanceTime(1000));

  EXPECT_THAT(ran, ElementsAre("d@0", "b@100", "c@100", "b's@150", "a@500"));
  EXPECT_EQ(1000, runtime().now_ms);
  ASSERT_EQ(1u, runtime().posted_tasks.size());
  EXPECT_EQ(1, runtime().AdvanceTime(1000));
  EXPECT_EQ("late@2000", ran.back());
}

TEST_F(TestDoubleTest, CurrentlyOnAnswersForTheThreadThatAsks) {
  // The defaults make a forgotten question show: `other` starts true, and every row below expects
  // it to be false.
  struct Answers {
    bool ui = false;
    bool io = false;
    bool other = true;
  };
  auto ask = [](Answers* answers) {
    answers->ui = CefCurrentlyOn(TID_UI);
    answers->io = CefCurrentlyOn(TID_IO);
    answers->other = CefCurrentlyOn(TID_FILE_BACKGROUND);
  };
  Answers test_thread, io_thread, nested, posted, own_thread;
  ask(&test_thread);
  runtime().RunOnIoThread([&] {
    ask(&io_thread);
    // Asking from within a task already on the IO thread must still answer IO, and the nested call
    // must return rather than wait for itself.
    runtime().RunOnIoThread([&] { ask(&nested); });
  });
  struct Task : CefTask {
    std::function<void()> run;
    void Execute() override { run(); }
    IMPLEMENT_REFCOUNTING(Task);
  };
  CefRefPtr<Task> task = new Task;
  task->run = [&] { ask(&posted); };
  ASSERT_TRUE(CefPostTask(TID_IO, task.get()));
  // A posted task waits until the test runs the queue; the count of 1 proves that `posted` was
  // filled in before the table reads it.
  EXPECT_EQ(1, runtime().RunPendingTasks(TID_IO));
  // A plain thread is neither the UI nor the IO thread, so both answers must be false. It is
  // joined before its answers are read.
  std::thread([&] { ask(&own_thread); }).join();

  const struct {
    const char* where;
    const Answers& answers;
    bool ui;
    bool io;
  } expected[] = {
      {"test thread", test_thread, true, false}, {"IO thread", io_thread, false, true},
      {"nested on IO", nested, false, true},     {"posted to IO", posted, false, true},
      {"own thread", own_thread, false, false},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(e.ui, e.answers.ui) << e.where;
    EXPECT_EQ(e.io, e.answers.io) << e.where;
    EXPECT_FALSE(e.answers.other) << e.where;
  }
}

// One row: the header set, whether it overwrites, the name looked up, and the value and entry
// count expected from a map that starts with two "Accept" entries.
struct HeaderCase {
  const char* name;
  bool response;  // a response matches names in any letter case; a request exactly
  const char* set_name;
  bool overwrite;
  const char* lookup;
  const char* expected;
  size_t entries;  // in the header map afterwards
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

// A template because the request and the response offer the same header methods without sharing a
// base class that declares them.
template <typename T>
CefString SetThenGet(CefRefPtr<T> object, const HeaderCase& c, size_t* entries) {
  // Two values under one name let the cases tell keeping the first (2 entries) from replacing them
  // all (1 entry).
  object->SetHeaderMap({{"Accept", "text/html"}, {"Accept", "image/png"}});
  object->SetHeaderByName(c.set_name, "new", c.overwrite);
  typename T::HeaderMap map;
  object->GetHeaderMap(map);
  *entries = map.size();
  return object->GetHeaderByName(c.lookup);
}

class HeaderMapTest : public TestDoubleTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderMapTest, SetThenGetByName) {
  const HeaderCase& c = GetParam();
  size_t entries = 0;
  const CefString got = c.response ? SetThenGet(CefResponse::Create(), c, &entries)
                                   : SetThenGet(CefRequest::Create(), c, &entries);
  EXPECT_EQ(c.expected, got.ToString());
  EXPECT_EQ(c.entries, entries);
}

// For example, "RequestNamesAreExact" overwrites "accept", which matches neither "Accept" entry,
// so it is added: 2 + 1 = 3 entries, and "Accept" still gives "text/html". The same overwrite on a
// response matches both entries and leaves 1. Each name becomes part of the test's name, so it
// must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderMapTest,
    testing::Values(
        HeaderCase{"RequestKeepsTheFirstValue", false, "Accept", false, "Accept", "text/html", 2},
        HeaderCase{"RequestOverwriteReplacesAll", false, "Accept", true, "Accept", "new", 1},
        HeaderCase{"RequestAddsANewName", false, "Range", false, "Range", "new", 3},
        HeaderCase{"RequestNamesAreExact", false, "accept", true, "Accept", "text/html", 3},
        HeaderCase{"ResponseNamesIgnoreCase", true, "ACCEPT", false, "accept", "text/html", 2},
        HeaderCase{"ResponseOverwriteInAnyCase", true, "accept", true, "Accept", "new", 1}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

}  // namespace
