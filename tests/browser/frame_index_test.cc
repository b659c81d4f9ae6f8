#include "cef/browser/targets/frame_index.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// A frame object that remembers where it was made.
class MadeFrame : public IndexedFrame {
 public:
  MadeFrame(std::string id, CefRefPtr<IndexedFrame> parent, bool main)
      : id_(std::move(id)), parent_(std::move(parent)), main_(main) {}
  void OnRemoved() override {}
  std::string parent_id() const {
    return parent_ ? static_cast<const MadeFrame*>(parent_.get())->id_ : std::string("-");
  }
  bool main() const { return main_; }

 private:
  const std::string id_;
  const CefRefPtr<IndexedFrame> parent_;
  const bool main_;
  IMPLEMENT_REFCOUNTING(MadeFrame);
};

class FrameIndexTest : public ::testing::Test {
 protected:
  // The frame's object, made by the test's maker; counts every frame made.
  const MadeFrame* Object(const std::string& id) {
    CefRefPtr<IndexedFrame> frame = index_.ObjectOf(
        id, [this](const std::string& frame_id, CefRefPtr<IndexedFrame> parent, bool main) {
          made_.push_back(frame_id);
          return CefRefPtr<IndexedFrame>(new MadeFrame(frame_id, parent, main));
        });
    return static_cast<const MadeFrame*>(frame.get());
  }

  FrameIndex index_;
  std::vector<std::string> made_;
};

TEST_F(FrameIndexTest, ObjectsAreMadeOnceParentsFirstAndAnUnknownParentMakesNoParent) {
  index_.Add("M", "page", "", /*main=*/true);
  index_.Add("A", "page", "M", false);
  index_.Add("B", "page", "A", false);
  index_.Add("O", "oopif", "ELSEWHERE", false);  // its parent lives in a session not watched
  const MadeFrame* b = Object("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(made_, (std::vector<std::string>{"M", "A", "B"}));
  EXPECT_EQ(b->parent_id(), "A");
  EXPECT_TRUE(Object("M")->main());
  EXPECT_EQ(Object("O")->parent_id(), "-");
  EXPECT_FALSE(Object("O")->main());
  EXPECT_EQ(Object("B"), b);
  EXPECT_EQ(made_.size(), 4u);
  EXPECT_EQ(Object("NONE"), nullptr);
}

TEST_F(FrameIndexTest, AFrameGoesWithTheFramesInsideItThatItsSessionHolds) {
  index_.Add("M", "page", "", true);
  index_.Add("A", "page", "M", false);
  index_.Add("B", "page", "A", false);
  index_.Add("C", "page", "A", false);
  index_.Add("C", "oopif", "", false);  // swapped into a target of its own: parent kept
  for (const char* id : {"B", "C"}) Object(id);
  EXPECT_EQ(index_.Find("C")->parent_id, "A");

  FrameIndex::Removed removed;
  index_.Remove("A", "oopif", removed);  // not held there: nothing goes
  EXPECT_TRUE(removed.empty());
  index_.Remove("A", "page", removed);
  EXPECT_EQ(removed.size(), 2u);  // A and B
  EXPECT_FALSE(index_.Find("A") || index_.Find("B"));
  ASSERT_TRUE(index_.Find("C"));  // it goes with its own session
  index_.RemoveSession("oopif", removed);
  EXPECT_EQ(index_.size(), 1u);
}

TEST_F(FrameIndexTest, ALoopOfParentsIsNeitherMadeNorRemovedForEver) {
  index_.Add("A", "page", "B", false);
  index_.Add("B", "page", "A", false);
  ASSERT_NE(Object("A"), nullptr);
  EXPECT_EQ(made_.size(), 2u);
  FrameIndex::Removed removed;
  index_.Remove("A", "page", removed);
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(index_.size(), 0u);
}

TEST_F(FrameIndexTest, DroppedObjectsAreMadeAnewAndANewDocumentKeepsOnlyTheMainFrame) {
  index_.Add("M", "page", "", true);
  index_.Add("A", "page", "M", false);
  const MadeFrame* first = Object("A");
  FrameIndex::Removed removed;
  index_.DropObjects("page", removed);
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_NE(Object("A"), first);

  index_.RemoveAllBut("M", "page", removed);
  EXPECT_TRUE(index_.Find("M"));
  EXPECT_FALSE(index_.Find("A"));
}

}  // namespace
}  // namespace cefrt
