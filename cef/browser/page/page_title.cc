/*
 * Prefers the document's title to the engine's and hands out a title only when it has changed.
 */
#include "cef/browser/page/page_title.h"

namespace cefrt {

std::optional<std::string> PageTitle::Take() {
  const std::string& now = document_title_.empty() ? engine_title_ : document_title_;
  if (now.empty() || (reported_ && *reported_ == now)) return std::nullopt;
  reported_ = now;
  return now;
}

}  // namespace cefrt
