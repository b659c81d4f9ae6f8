// The tree of one binary message, in the representation the rest of the runtime reads.
#ifndef CEF_DEVTOOLS_CBOR_TREE_H_
#define CEF_DEVTOOLS_CBOR_TREE_H_

#include <string_view>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {

// |message|, one whole CBOR data item (see ReadCbor), as a tree whose strings hold the bytes
// the engine wrote. Discarded (is_discarded()) when it is not one.
nlohmann::json DecodeCbor(std::string_view message);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_CBOR_TREE_H_
