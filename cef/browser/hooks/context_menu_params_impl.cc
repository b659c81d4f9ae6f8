#include "cef/browser/hooks/context_menu_params_impl.h"

#include <climits>

#include "cef/devtools/protocol.h"

namespace cefrt {

namespace {

int Number(const nlohmann::json& report, const char* key) {
  // Converting a number beyond int (or NaN) would be undefined: such a value is no coordinate.
  const double value = devtools::NumberField(report, key);
  return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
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
      link_url_(Bounded(devtools::StringField(report, "link"), kMaxUrlBytes)),
      page_url_(Bounded(devtools::StringField(report, "page"), kMaxUrlBytes)),
      frame_url_(Bounded(devtools::StringField(report, "frame"), kMaxUrlBytes)),
      selection_(Bounded(devtools::StringField(report, "selection"), kMaxSelectionBytes)),
      editable_(devtools::BoolField(report, "editable")),
      in_subframe_(devtools::BoolField(report, "subframe")) {}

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
