#include "cef/common/net_error.h"

#include <algorithm>
#include <iterator>

namespace cefrt {

namespace {

struct NetError {
  std::string_view name;  // without the "ERR_" prefix
  int code;
};

constexpr NetError kNetErrors[] = {
#define NET_ERROR(name, code) {#name, code},
#include "cef/common/net_error_table.inc"
#undef NET_ERROR
};

constexpr int kFailed = -2;

std::string_view Bare(std::string_view name) {
  for (std::string_view prefix : {"net::", "ERR_"}) {
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  }
  return name;
}

const NetError* Find(std::string_view name) {
  const std::string_view bare = Bare(name);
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
