// Chromium's network errors: the names the engine reports ("net::ERR_CONNECTION_REFUSED") and
// the framework's codes (-102). The table is net_error_table.inc, generated from a list of
// Chromium's errors (scripts/net-errors.py); any thread.
#ifndef CEF_COMMON_NET_ERROR_H_
#define CEF_COMMON_NET_ERROR_H_

#include <string>
#include <string_view>

namespace cefrt {

// The code of a name in any of the engine's spellings: "net::ERR_NAME_NOT_RESOLVED",
// "ERR_NAME_NOT_RESOLVED", "NAME_NOT_RESOLVED", or the protocol's "NameNotResolved" (a paused
// response's error reason). Unknown names give ERR_FAILED (-2), which the engine itself uses
// for failures it does not name.
int NetErrorCode(std::string_view name);
// "ERR_NAME_NOT_RESOLVED" for -105; empty for a code the table lacks.
std::string NetErrorText(int code);
// Whether the table knows |name| (in any spelling above).
bool IsKnownNetError(std::string_view name);
// How many errors the table holds.
size_t NetErrorCount();

}  // namespace cefrt

#endif  // CEF_COMMON_NET_ERROR_H_
