#include "cef/devtools/cbor_tree.h"

#include "cef/devtools/cbor_reader.h"
#include "cef/devtools/tree_builder.h"

namespace cefrt::devtools {

nlohmann::json DecodeCbor(std::string_view message) {
  TreeBuilder<nlohmann::json> builder;
  if (ReadCbor(CborBytes::Whole(message), builder) != CborResult::kOk) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return builder.Take();
}

}  // namespace cefrt::devtools
