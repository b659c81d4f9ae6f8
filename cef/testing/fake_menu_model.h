/*
 * Lets code that edits a menu run against an in-memory list. A test reads the result through
 * items() or the index lookups, and log() shows which mutators ran, in order.
 */
#ifndef CEF_TESTING_FAKE_MENU_MODEL_H_
#define CEF_TESTING_FAKE_MENU_MODEL_H_

#include <vector>

#include "cef/testing/call_log.h"
#include "include/cef_menu_model.h"

namespace cef_testing {

// A flat menu: a list of items. Mutators are logged by name ("Clear", "AddItem", ...).
class FakeMenuModel : public CefMenuModel {
 public:
  struct Item {
    // Holds -1 for a separator, the same value GetCommandIdAt returns for an index out of range;
    // GetTypeAt tells the two cases apart.
    int command_id;
    CefString label;
    cef_menu_item_type_t type;
  };

  const std::vector<Item>& items() const { return items_; }
  const CallLog& log() const { return log_; }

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
  // Inserting or removing an item shifts the index of those after it.
  std::vector<Item> items_;
  CallLog log_;

  IMPLEMENT_REFCOUNTING(FakeMenuModel);
};

}  // namespace cef_testing

#endif  // CEF_TESTING_FAKE_MENU_MODEL_H_
