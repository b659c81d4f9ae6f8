/*
 * Keeps the menu in one vector, where an item's position is its menu index. The mutators log their
 * name before they check arguments, so a refused call appears in the log too. The lookups log
 * nothing and answer an index out of range with a fallback value.
 */
#include "cef/testing/fake_menu_model.h"

namespace cef_testing {

bool FakeMenuModel::Clear() {
  log_.Add("Clear");
  items_.clear();
  return true;
}

bool FakeMenuModel::AddSeparator() {
  log_.Add("AddSeparator");
  // The id -1 is a filler: GetIndexOf skips separators by type, so looking up -1 does not find
  // this item.
  items_.push_back({-1, CefString(), MENUITEMTYPE_SEPARATOR});
  return true;
}

bool FakeMenuModel::AddItem(int command_id, const CefString& label) {
  log_.Add("AddItem");
  items_.push_back({command_id, label, MENUITEMTYPE_COMMAND});
  return true;
}

bool FakeMenuModel::InsertItemAt(size_t index, int command_id, const CefString& label) {
  log_.Add("InsertItemAt");
  // An index equal to the size appends: with 2 items, 2 adds at the end and 3 is refused.
  if (index > items_.size()) return false;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index),
                Item{command_id, label, MENUITEMTYPE_COMMAND});
  return true;
}

bool FakeMenuModel::Remove(int command_id) {
  log_.Add("Remove");
  // Only the first item with this id goes; a later duplicate stays.
  const int index = GetIndexOf(command_id);
  if (index < 0) return false;
  items_.erase(items_.begin() + index);
  return true;
}

bool FakeMenuModel::RemoveAt(size_t index) {
  log_.Add("RemoveAt");
  if (index >= items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

int FakeMenuModel::GetIndexOf(int command_id) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].type != MENUITEMTYPE_SEPARATOR && items_[i].command_id == command_id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int FakeMenuModel::GetCommandIdAt(size_t index) {
  return index < items_.size() ? items_[index].command_id : -1;
}

CefString FakeMenuModel::GetLabelAt(size_t index) {
  return index < items_.size() ? items_[index].label : CefString();
}

cef_menu_item_type_t FakeMenuModel::GetTypeAt(size_t index) {
  return index < items_.size() ? items_[index].type : MENUITEMTYPE_NONE;
}

}  // namespace cef_testing
