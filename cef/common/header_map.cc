/*
 * Looks up and replaces headers by walking the whole multimap, because its own key order can't
 * serve a match that ignores case.
 */
#include "cef/common/header_map.h"

#include <string>

namespace cefrt {

namespace {

std::u16string Lower(const CefString& s) {
  std::u16string out = s.ToString16();
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

bool NamesMatch(const CefString& a, const CefString& b, bool ignore_case) {
  return ignore_case ? Lower(a) == Lower(b) : a == b;
}

}  // namespace

CefString FirstHeaderValue(const HeaderMap& headers, const CefString& name, bool ignore_case) {
  for (const auto& header : headers) {
    if (NamesMatch(header.first, name, ignore_case)) return header.second;
  }
  return CefString();
}

void SetHeaderValue(HeaderMap& headers, const CefString& name, const CefString& value,
                    bool overwrite, bool ignore_case) {
  for (auto it = headers.begin(); it != headers.end();) {
    if (!NamesMatch(it->first, name, ignore_case)) {
      ++it;
      continue;
    }
    // Reached at the first match, before anything has been erased, so the map stays untouched.
    if (!overwrite) return;
    // Continues from the iterator erase returns, as the erased one is invalid.
    it = headers.erase(it);
  }
  headers.emplace(name, value);
}

}  // namespace cefrt
