/*
 * Exercises the table that ties engine sessions, their targets and their frames to the browser
 * that owns them, with no engine running. Each test adds sessions by name and parent, changes the
 * table through binding, unbinding or removal, then looks up owners, targets or frames to see how
 * far the change spread. Most need no working owner; the last uses owners that make real frame
 * objects and counts the removal calls those objects receive.
 */
#include "cef/browser/targets/session_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// Stands in for a browser: the table never dereferences it, only keys by it.
SessionOwner* const kBrowser = reinterpret_cast<SessionOwner*>(0x10);

// A frame that counts how often it was told it went.
class CountedFrame : public IndexedFrame {
 public:
  void OnRemoved() override { ++removals; }
  int removals = 0;
  IMPLEMENT_REFCOUNTING(CountedFrame);
};

// A browser that makes frames and keeps them to look at.
class FrameMakingOwner : public SessionOwner {
 public:
  CefRefPtr<IndexedFrame> NewFrame(const std::string&, CefRefPtr<IndexedFrame>, bool) override {
    made.push_back(new CountedFrame);
    return made.back().get();
  }
  bool TakesEvents() const override { return true; }
  bool IsPageSession(const std::string&) const override { return false; }
  void InstallHooks(const devtools::Session&, HookDocuments) override {}
  void OnEngineClosed() override {}
  void OnFrameSessionGone(const std::string&) override {}
  void OnPageTitle(const std::string&, const std::string&) override {}
  void OnRendererEnded(const std::string&, int) override {}

  // Holds a reference to each frame in the order made, so a test can still read the removal count
  // after the table has let go of the frame.
  std::vector<CefRefPtr<CountedFrame>> made;
  IMPLEMENT_REFCOUNTING(FrameMakingOwner);
};

TEST(SessionTableTest, ASessionTakesTheBrowserOfItsParentAtAnyDepthAndWhenBoundLater) {
  SessionTable table;
  // The braces give the target id, its type, the parent session and the owner; an empty parent
  // makes this session a root.
  table.Add("page", {"T1", "page", "", nullptr});
  table.Add("early-frame", {"F0", "iframe", "page", nullptr});  // attached before the bind
  table.Bind("page", kBrowser);
  table.Add("frame", {"F1", "iframe", "page", nullptr});
  // Two levels below the page, so the owner has to come down through "frame".
  table.Add("worker", {"W1", "worker", "frame", nullptr});
  table.Add("stray", {"W2", "service_worker", "", nullptr});
  for (const char* session : {"page", "early-frame", "frame", "worker"}) {
    EXPECT_EQ(table.Get(session)->owner, kBrowser) << session;
  }
  EXPECT_EQ(table.Get("stray")->owner, nullptr);
  EXPECT_EQ(table.SessionOfTarget("W1"), "worker");

  // Owners that were inherited must go along with the bound one, or the children would keep a
  // pointer to a browser that has left.
  table.Unbind(kBrowser);
  for (const char* session : {"page", "early-frame", "frame", "worker"}) {
    EXPECT_EQ(table.Get(session)->owner, nullptr) << session;
  }
}

TEST(SessionTableTest, ANewDocumentInThePageDropsTheOldDocumentsFramesSoTheTableStaysBounded) {
  SessionTable table;
  table.Add("page", {"T1", "page", "", nullptr});  // unbound: owners are looked up below
  table.Add("oopif", {"F9", "iframe", "page", nullptr});
  for (int load = 0; load < 100; ++load) {
    // Clears the previous load's child but spares the main frame T1. Without it the loop would
    // leave 100 children instead of one.
    table.RemoveFramesBut("T1", "page");
    table.AddFrame("child-" + std::to_string(load), "page");  // never reported detached
  }
  EXPECT_EQ(table.frame_count(), 3u);  // the main frame, the last child, the other target's
  EXPECT_TRUE(table.OwnerOfRequest("T1").from_frame);
  EXPECT_TRUE(table.OwnerOfRequest("child-99").from_frame);
  EXPECT_FALSE(table.OwnerOfRequest("child-98").from_frame);
  // F9 belongs to the session "oopif", so clearing the frames of "page" leaves it alone.
  EXPECT_TRUE(table.OwnerOfRequest("F9").from_frame);
}

TEST(SessionTableTest, RemovingASessionRemovesWhatAttachedFromIt) {
  SessionTable table;
  table.Add("page", {"T1", "page", "", nullptr});
  table.Add("frame", {"F1", "iframe", "page", nullptr});
  table.Add("worker", {"W1", "worker", "frame", nullptr});
  table.Add("other", {"T2", "page", "", nullptr});
  ASSERT_TRUE(table.Remove("frame"));
  EXPECT_FALSE(table.Get("worker"));
  // The lookup by target must forget the worker too; an unknown target gives an empty string.
  EXPECT_EQ(table.SessionOfTarget("W1"), "");
  EXPECT_TRUE(table.Get("page"));
  EXPECT_FALSE(table.Remove("frame"));
  ASSERT_TRUE(table.Remove("page"));
  EXPECT_EQ(table.size(), 1u);
}

TEST(SessionTableTest, AFramesObjectIsItsBrowsersAloneAndIsToldOnceWhenItGoes) {
  CefRefPtr<FrameMakingOwner> browser(new FrameMakingOwner);
  CefRefPtr<FrameMakingOwner> other(new FrameMakingOwner);
  SessionTable table;
  table.Add("page", {"T1", "page", "", nullptr});
  table.AddFrame("F", "page", "T1");
  EXPECT_EQ(table.FrameOf("F", browser.get()), nullptr);  // no browser has the page yet
  table.Bind("page", browser.get());
  ASSERT_NE(table.FrameOf("F", browser.get()), nullptr);
  EXPECT_EQ(table.FrameOf("F", other.get()), nullptr);
  ASSERT_EQ(browser->made.size(), 2u);  // the main frame, then F
  EXPECT_EQ(table.FrameOf("F", browser.get()).get(), browser->made[1].get());

  table.RemoveFrame("F", "page");
  EXPECT_EQ(browser->made[1]->removals, 1);
  EXPECT_EQ(browser->made[0]->removals, 0);
  table.Unbind(browser.get());  // the browser goes: its frames' objects are let go
  EXPECT_EQ(browser->made[0]->removals, 1);
  EXPECT_EQ(table.FrameOf("T1", browser.get()), nullptr);
  // The main frame was already told at Unbind, so removing its session must not tell it a second
  // time.
  table.Remove("page");
  EXPECT_EQ(browser->made[0]->removals, 1);
}

}  // namespace
}  // namespace cefrt
