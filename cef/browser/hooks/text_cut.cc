/*
 * Replaces each placeholder in a script with a parenthesised arrow function, which the arguments
 * written after it then call on the spot.
 */
#include "cef/browser/hooks/text_cut.h"

namespace cefrt {

namespace {

constexpr std::string_view kPlaceholder = "CUT_TEXT";

// With 4096 units and a pair at indexes 4095 and 4096, 4095 units are kept; text no longer than
// the limit gives NaN for |low| and comes back whole.
constexpr std::string_view kCutFunction = R"JS(((text, units) => {
  const high = text.charCodeAt(units - 1), low = text.charCodeAt(units);
  const inPair = high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
  return text.slice(0, inPair ? units - 1 : units);
}))JS";

}  // namespace

std::string WithTextCut(std::string_view script) {
  std::string out;
  out.reserve(script.size() + kCutFunction.size());
  for (size_t at = script.find(kPlaceholder); at != std::string_view::npos;
       at = script.find(kPlaceholder)) {
    out.append(script.substr(0, at));
    out.append(kCutFunction);
    script.remove_prefix(at + kPlaceholder.size());
  }
  out.append(script);
  return out;
}

}  // namespace cefrt
