/*
 * Keeps a flat menu as a vector of items, where an item's index is its position in the menu.
 * Commands can be addressed by index or by id; the id forms go through GetIndexOf. A bad index or
 * an unknown id is answered with false, -1 or an empty value and changes nothing.
 */
#include "cef/common/menu_model_impl.h"

namespace cefrt {

namespace {

// Separators have no command id of their own.
constexpr int kSeparatorId = -1;

}  // namespace

bool MenuModelImpl::Clear() {
  items_.clear();
  return true;
}

bool MenuModelImpl::AddSeparator() {
  items_.push_back({MENUITEMTYPE_SEPARATOR, kSeparatorId, CefString()});
  return true;
}

bool MenuModelImpl::AddItem(int command_id, const CefString& label) {
  items_.push_back({MENUITEMTYPE_COMMAND, command_id, label});
  return true;
}

bool MenuModelImpl::InsertItemAt(size_t index, int command_id, const CefString& label) {
  // An index equal to the size is allowed and appends.
  if (index > items_.size()) return false;
  items_.insert(items_.begin() + index, {MENUITEMTYPE_COMMAND, command_id, label});
  return true;
}

bool MenuModelImpl::Remove(int command_id) {
  const int index = GetIndexOf(command_id);
  // Removes the first command with this id; duplicates further down stay.
  return index >= 0 && RemoveAt(static_cast<size_t>(index));
}

bool MenuModelImpl::RemoveAt(size_t index) {
  if (index >= items_.size()) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int MenuModelImpl::GetIndexOf(int command_id) {
  for (size_t i = 0; i < items_.size(); ++i) {
    // Separators are skipped, so looking up -1 cannot return one of them.
    if (items_[i].type != MENUITEMTYPE_SEPARATOR && items_[i].command_id == command_id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int MenuModelImpl::GetCommandIdAt(size_t index) {
  // -1 stands for an index past the end as well as for a separator; GetTypeAt tells them apart.
  return index < items_.size() ? items_[index].command_id : -1;
}

CefString MenuModelImpl::GetLabelAt(size_t index) {
  return index < items_.size() ? items_[index].label : CefString();
}

cef_menu_item_type_t MenuModelImpl::GetTypeAt(size_t index) {
  return index < items_.size() ? items_[index].type : MENUITEMTYPE_NONE;
}

}  // namespace cefrt
