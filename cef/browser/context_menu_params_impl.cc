/*
 * Reads a page hook's JSON report about a context-menu request into typed fields once, at
 * construction, and derives the menu's type flags from those fields on request.
 */
#include "cef/browser/context_menu_params_impl.h"

namespace cefrt {

namespace {

// A missing key and a value of another type both give the empty string, so a malformed report
// cannot make the conversion throw.
std::string Text(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  return it != report.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int Number(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  return it != report.end() && it->is_number() ? it->get<int>() : 0;
}

bool Flag(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  return it != report.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

ContextMenuParamsImpl::ContextMenuParamsImpl(const nlohmann::json& report)
    : x_(Number(report, "x")),
      y_(Number(report, "y")),
      link_url_(Text(report, "link")),
      page_url_(Text(report, "page")),
      frame_url_(Text(report, "frame")),
      selection_(Text(report, "selection")),
      editable_(Flag(report, "editable")),
      in_subframe_(Flag(report, "subframe")) {}

cef_context_menu_type_flags_t ContextMenuParamsImpl::GetTypeFlags() {
  // Flags add up rather than exclude each other: a link under selected text in a sub-frame gives
  // PAGE, FRAME, LINK and SELECTION together.
  int flags = CM_TYPEFLAG_PAGE;
  if (in_subframe_) flags |= CM_TYPEFLAG_FRAME;
  if (!link_url_.empty()) flags |= CM_TYPEFLAG_LINK;
  if (!selection_.empty()) flags |= CM_TYPEFLAG_SELECTION;
  if (editable_) flags |= CM_TYPEFLAG_EDITABLE;
  return static_cast<cef_context_menu_type_flags_t>(flags);
}

}  // namespace cefrt
