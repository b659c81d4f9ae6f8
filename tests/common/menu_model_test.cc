/*
 * Checks that MenuModelImpl keeps its items in order, finds them by command, and answers a bad
 * position or a missing command through its return value.
 */
#include "cef/common/menu_model_impl.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

TEST(MenuModelTest, KeepsItemsInOrderAndFindsThemByCommand) {
  CefRefPtr<MenuModelImpl> model(new MenuModelImpl);
  model->AddItem(MENU_ID_BACK, "Back");
  model->AddSeparator();
  model->AddItem(MENU_ID_RELOAD, "Reload");
  // Gives Back, Forward, separator, Reload, the order the positions below rely on. Position 9 is
  // past the end of three or four items and is refused.
  ASSERT_TRUE(model->InsertItemAt(1, MENU_ID_FORWARD, "Forward"));
  EXPECT_FALSE(model->InsertItemAt(9, MENU_ID_PRINT, "Print"));

  ASSERT_EQ(model->GetCount(), 4u);
  EXPECT_EQ(model->GetCommandIdAt(1), MENU_ID_FORWARD);
  EXPECT_EQ(model->GetTypeAt(2), MENUITEMTYPE_SEPARATOR);
  EXPECT_EQ(model->GetLabelAt(3).ToString(), "Reload");
  EXPECT_EQ(model->GetIndexOf(MENU_ID_RELOAD), 3);
  EXPECT_EQ(model->GetIndexOf(-1), -1) << "separators are not commands";

  EXPECT_TRUE(model->Remove(MENU_ID_FORWARD));
  EXPECT_FALSE(model->Remove(MENU_ID_FORWARD));
  EXPECT_EQ(model->GetCount(), 3u);
  EXPECT_TRUE(model->Clear());
  EXPECT_EQ(model->GetCount(), 0u);
  EXPECT_EQ(model->GetTypeAt(0), MENUITEMTYPE_NONE);
}

}  // namespace
}  // namespace cefrt
