#include "cef/devtools/cut_message.h"

#include "cef/devtools/cbor_reader.h"
#include "cef/devtools/tree_builder.h"

namespace cefrt::devtools {

nlohmann::ordered_json ReadCutMessage(const OversizedMessage& cut) {
  // The two parts never overlap: the transport keeps no byte twice.
  if (cut.head.size() + cut.tail.size() > cut.total_bytes) return nullptr;
  TreeBuilder<nlohmann::ordered_json> builder;
  const CborBytes bytes{cut.head, cut.tail, cut.total_bytes};
  if (ReadCbor(bytes, builder) == CborResult::kInvalid) return nullptr;
  return builder.Take();
}

}  // namespace cefrt::devtools
