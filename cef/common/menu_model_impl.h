/*
 * Declares the menu model as a reference-counted list of commands and separators, with its whole
 * state in one vector that the methods read and edit in place.
 */
#ifndef CEF_COMMON_MENU_MODEL_IMPL_H_
#define CEF_COMMON_MENU_MODEL_IMPL_H_

#include <string>
#include <vector>

#include "include/cef_menu_model.h"

namespace cefrt {

// A flat menu: commands and separators. UI thread.
class MenuModelImpl : public CefMenuModel {
 public:
  MenuModelImpl() = default;

  // No item type here can hold a nested menu, so the answer is constant.
  bool IsSubMenu() override { return false; }
  bool Clear() override;
  size_t GetCount() override { return items_.size(); }
  bool AddSeparator() override;
  bool AddItem(int command_id, const CefString& label) override;
  bool InsertItemAt(size_t index, int command_id, const CefString& label) override;
  bool Remove(int command_id) override;
  bool RemoveAt(size_t index) override;
  int GetIndexOf(int command_id) override;
  int GetCommandIdAt(size_t index) override;
  CefString GetLabelAt(size_t index) override;
  cef_menu_item_type_t GetTypeAt(size_t index) override;

 private:
  struct Item {
    cef_menu_item_type_t type;
    int command_id;
    CefString label;
  };

  // In display order. Inserting or removing shifts the indexes behind that place, so an index held
  // across an edit may name another item.
  std::vector<Item> items_;

  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

}  // namespace cefrt

#endif  // CEF_COMMON_MENU_MODEL_IMPL_H_
