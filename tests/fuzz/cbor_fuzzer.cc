// The CBOR reader every message from the engine goes through. On any bytes: no crash, no
// recursion past its depth limit, memory in proportion to the input. On the bytes it takes:
// nlohmann::json's own CBOR reader finds the same value (where the two agree on what a string
// is), what the runtime's writer writes of the value reads back the same, and no shorter part
// of the bytes is taken.
#include <string>

#include <nlohmann/json.hpp>

#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/cbor_writer.h"
#include "tests/fuzz/cbor_checks.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/cbor_codec.h"

namespace {

using nlohmann::json;

// Whether |value| holds what the two readers take differently: a byte string (nlohmann's keeps
// it as bytes, ours as the engine's UTF-16 text) or a negative integer beyond int64_t (ours
// gives it as a float).
bool ReadDifferently(const json& value) {
  if (value.is_binary()) return true;
  if (value.is_number_float()) return value.get<double>() < -9.2e18;
  if (value.is_object() || value.is_array()) {
    for (const json& child : value) {
      if (ReadDifferently(child)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const size_t cut = input.Byte() | (input.Byte() << 8);
  const std::string_view bytes = input.rest();
  const json value = cefrt::devtools::DecodeCbor(bytes);
  if (value.is_discarded()) return 0;

  // Nothing shorter is a whole item: each item's end is where its own bytes say.
  FUZZ_CHECK(bytes.empty() ||
             cefrt::devtools::DecodeCbor(bytes.substr(0, cut % bytes.size())).is_discarded());
  if (fuzz::HasRepeatedKeyOrNan(bytes)) return 0;
  // Written again, it reads back as the same value.
  const std::string written = cefrt::devtools::EncodeCbor(value);
  FUZZ_CHECK(cefrt::devtools::DecodeCbor(written) == value);
  FUZZ_CHECK(written == cefrt::devtools::testing::EngineCbor(value));
  // Another reader agrees, where strings are text.
  const json other = cefrt::devtools::testing::DecodeFramed(bytes);
  if (!other.is_discarded() && !ReadDifferently(other) && !ReadDifferently(value)) {
    FUZZ_CHECK(other == value);
  }
  return 0;
}
