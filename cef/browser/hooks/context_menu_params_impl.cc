/*
 * Turns the hook's JSON report into bounded, typed fields at construction, so that the getters and
 * the type flags work from checked values. Wrongly typed fields fall back to empty, zero or false,
 * and long strings are cut at a whole character.
 */
#include "cef/browser/hooks/context_menu_params_impl.h"

#include <climits>

namespace cefrt {

namespace {

std::string Text(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  return it != report.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int Number(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  if (it == report.end() || !it->is_number()) return 0;
  // Converting a number beyond int (or NaN) would be undefined: such a value is no coordinate.
  const double value = it->get<double>();
  // NaN fails both comparisons and gives 0, as does 3000000000; 12.7 is in range and truncates to
  // 12.
  return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
}

bool Flag(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  return it != report.end() && it->is_boolean() && it->get<bool>();
}

// Cuts |text| to at most |limit| bytes without splitting a UTF-8 sequence.
std::string Bounded(std::string text, size_t limit) {
  // Returning here also guarantees that text[limit], read below, exists.
  if (text.size() <= limit) return text;
  // Points at the first byte to be dropped. If that is a continuation byte, the cut moves back to
  // its lead byte: with a limit of 4096 and a three-byte character starting at 4095, the result is
  // 4095 bytes long.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

ContextMenuParamsImpl::ContextMenuParamsImpl(const nlohmann::json& report)
    : x_(Number(report, "x")),
      y_(Number(report, "y")),
      link_url_(Bounded(Text(report, "link"), kMaxUrlBytes)),
      page_url_(Bounded(Text(report, "page"), kMaxUrlBytes)),
      frame_url_(Bounded(Text(report, "frame"), kMaxUrlBytes)),
      selection_(Bounded(Text(report, "selection"), kMaxSelectionBytes)),
      editable_(Flag(report, "editable")),
      in_subframe_(Flag(report, "subframe")) {}

cef_context_menu_type_flags_t ContextMenuParamsImpl::GetTypeFlags() {
  int flags = CM_TYPEFLAG_PAGE;
  if (in_subframe_) flags |= CM_TYPEFLAG_FRAME;
  if (!link_url_.empty()) flags |= CM_TYPEFLAG_LINK;
  // Cutting never empties a valid non-empty text at these limits, so the flag still tells whether
  // something was selected.
  if (!selection_.empty()) flags |= CM_TYPEFLAG_SELECTION;
  if (editable_) flags |= CM_TYPEFLAG_EDITABLE;
  return static_cast<cef_context_menu_type_flags_t>(flags);
}

}  // namespace cefrt
