#ifndef CEF_INCLUDE_CEF_MENU_MODEL_H_
#define CEF_INCLUDE_CEF_MENU_MODEL_H_

#include <cstddef>

#include "include/cef_base.h"
#include "include/internal/cef_types.h"

// The items of a menu about to be shown. Call on the UI thread. An empty model shows nothing.
class CefMenuModel : public virtual CefBaseRefCounted {
 public:
  virtual bool IsSubMenu() = 0;
  // Removes every item.
  virtual bool Clear() = 0;
  virtual size_t GetCount() = 0;
  virtual bool AddSeparator() = 0;
  virtual bool AddItem(int command_id, const CefString& label) = 0;
  virtual bool InsertItemAt(size_t index, int command_id, const CefString& label) = 0;
  virtual bool Remove(int command_id) = 0;
  virtual bool RemoveAt(size_t index) = 0;
  // The index of |command_id|, or -1.
  virtual int GetIndexOf(int command_id) = 0;
  virtual int GetCommandIdAt(size_t index) = 0;
  virtual CefString GetLabelAt(size_t index) = 0;
  virtual cef_menu_item_type_t GetTypeAt(size_t index) = 0;
};

#endif  // CEF_INCLUDE_CEF_MENU_MODEL_H_
