/*
 * Translates between network error names and codes by searching a table built at compile time.
 * Lookups by name first bring the spelling into the table's form, then scan for an exact match.
 */
#include "cef/common/net_error.h"

#include <algorithm>
#include <iterator>

namespace cefrt {

namespace {

struct NetError {
  std::string_view name;  // without the "ERR_" prefix
  int code;
};

// The included file is a list of NET_ERROR lines, which the macro turns into entries:
// NET_ERROR(FAILED, -2) becomes {"FAILED", -2}.
constexpr NetError kNetErrors[] = {
#define NET_ERROR(name, code) {#name, code},
#include "cef/common/net_error_table.inc"
#undef NET_ERROR
};

constexpr int kFailed = -2;

std::string_view Bare(std::string_view name) {
  // The order matters: "ERR_" is at the front only once "net::" is gone, so "net::ERR_FAILED"
  // becomes "FAILED".
  for (std::string_view prefix : {"net::", "ERR_"}) {
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  }
  return name;
}

// "NameNotResolved" -> "NAME_NOT_RESOLVED"; names in the table's own form stay as they are.
std::string TableForm(std::string_view name) {
  const std::string_view bare = Bare(name);
  if (bare.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos) {
    return std::string(bare);
  }
  std::string out;
  for (size_t i = 0; i < bare.size(); ++i) {
    const char c = bare[i];
    // Each capital after the first character starts a word: "TimedOut" gives "TIMED_OUT".
    if (c >= 'A' && c <= 'Z' && i > 0) out += '_';
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

const NetError* Find(std::string_view name) {
  const std::string bare = TableForm(name);
  auto it = std::find_if(std::begin(kNetErrors), std::end(kNetErrors),
                         [&](const NetError& e) { return e.name == bare; });
  return it != std::end(kNetErrors) ? it : nullptr;
}

}  // namespace

int NetErrorCode(std::string_view name) {
  const NetError* error = Find(name);
  return error ? error->code : kFailed;
}

std::string NetErrorText(int code) {
  // A linear scan; should two names share a code, the first in the table is returned.
  auto it = std::find_if(std::begin(kNetErrors), std::end(kNetErrors),
                         [&](const NetError& e) { return e.code == code; });
  return it != std::end(kNetErrors) ? "ERR_" + std::string(it->name) : std::string();
}

bool IsKnownNetError(std::string_view name) {
  return Find(name) != nullptr;
}

size_t NetErrorCount() {
  return std::size(kNetErrors);
}

}  // namespace cefrt
