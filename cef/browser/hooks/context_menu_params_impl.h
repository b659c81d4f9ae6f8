// What a page's context-menu request was about, as its isolated-world hook reported it.
#ifndef CEF_BROWSER_HOOKS_CONTEXT_MENU_PARAMS_IMPL_H_
#define CEF_BROWSER_HOOKS_CONTEXT_MENU_PARAMS_IMPL_H_

#include <string>

#include <nlohmann/json.hpp>

#include "include/cef_context_menu_handler.h"

namespace cefrt {

class ContextMenuParamsImpl : public CefContextMenuParams {
 public:
  // What a report may carry: a page chooses the selection (megabytes, if it likes) and the
  // addresses; the client gets at most this much of each.
  static constexpr size_t kMaxSelectionBytes = 4096;
  static constexpr size_t kMaxUrlBytes = 8192;

  // |report| is the hook's JSON object; missing or mistyped fields read as empty.
  explicit ContextMenuParamsImpl(const nlohmann::json& report);

  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  cef_context_menu_type_flags_t GetTypeFlags() override;
  CefString GetLinkUrl() override { return link_url_; }
  CefString GetPageUrl() override { return page_url_; }
  CefString GetFrameUrl() override { return frame_url_; }
  CefString GetSelectionText() override { return selection_; }
  bool IsEditable() override { return editable_; }

 private:
  int x_ = 0;
  int y_ = 0;
  std::string link_url_;
  std::string page_url_;
  std::string frame_url_;
  std::string selection_;
  bool editable_ = false;
  bool in_subframe_ = false;

  IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};

}  // namespace cefrt

#endif  // CEF_BROWSER_HOOKS_CONTEXT_MENU_PARAMS_IMPL_H_
