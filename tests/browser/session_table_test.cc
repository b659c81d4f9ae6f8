#include "cef/browser/targets/session_table.h"

#include <string>

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// Stands in for a browser: the table never dereferences it, only keys by it.
SessionOwner* const kBrowser = reinterpret_cast<SessionOwner*>(0x10);

TEST(SessionTableTest, ASessionTakesTheBrowserOfItsParentAtAnyDepthAndWhenBoundLater) {
  SessionTable table;
  table.Add("page", {"T1", "page", "", nullptr});
  table.Add("early-frame", {"F0", "iframe", "page", nullptr});  // attached before the bind
  table.Bind("page", kBrowser);
  table.Add("frame", {"F1", "iframe", "page", nullptr});
  table.Add("worker", {"W1", "worker", "frame", nullptr});
  table.Add("stray", {"W2", "service_worker", "", nullptr});
  for (const char* session : {"page", "early-frame", "frame", "worker"}) {
    EXPECT_EQ(table.Get(session)->owner, kBrowser) << session;
  }
  EXPECT_EQ(table.Get("stray")->owner, nullptr);
  EXPECT_EQ(table.SessionOfTarget("W1"), "worker");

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
    table.RemoveFramesBut("T1", "page");
    table.AddFrame("child-" + std::to_string(load), "page");  // never reported detached
  }
  EXPECT_EQ(table.frame_count(), 3u);  // the main frame, the last child, the other target's
  EXPECT_TRUE(table.OwnerOfRequest("T1").from_frame);
  EXPECT_TRUE(table.OwnerOfRequest("child-99").from_frame);
  EXPECT_FALSE(table.OwnerOfRequest("child-98").from_frame);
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
  EXPECT_EQ(table.SessionOfTarget("W1"), "");
  EXPECT_TRUE(table.Get("page"));
  EXPECT_FALSE(table.Remove("frame"));
  ASSERT_TRUE(table.Remove("page"));
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace cefrt
