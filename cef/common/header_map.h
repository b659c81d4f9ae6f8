// Header-map lookups shared by requests and responses.
#ifndef CEF_COMMON_HEADER_MAP_H_
#define CEF_COMMON_HEADER_MAP_H_

#include <map>

#include "include/internal/cef_string.h"

namespace cefrt {

typedef std::multimap<CefString, CefString> HeaderMap;

// The first value of |name|, or empty; |ignore_case| compares ASCII letters without case.
CefString FirstHeaderValue(const HeaderMap& headers, const CefString& name, bool ignore_case);

// With |overwrite| every entry of |name| gives way to the one new value; without it an
// existing entry is kept as it is.
void SetHeaderValue(HeaderMap& headers, const CefString& name, const CefString& value,
                    bool overwrite, bool ignore_case);

}  // namespace cefrt

#endif  // CEF_COMMON_HEADER_MAP_H_
