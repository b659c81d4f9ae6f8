// What is read of a message cut short, from its head and its tail. On any bytes and any cut it
// must not crash; on a whole message cut anywhere it may leave things out but never add a
// member, move an element or change a value; with nothing cut it reads all of it. The first
// four bytes choose where the head ends and the tail starts.
#include <string>

#include <nlohmann/json.hpp>

#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/cut_message.h"
#include "tests/fuzz/cbor_checks.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using cefrt::devtools::OversizedMessage;
using cefrt::devtools::ReadCutMessage;
using nlohmann::json;
using nlohmann::ordered_json;

// Everything in |part| is in |whole| at the same place with the same value; a map or an array
// may hold less (an array only at its end).
bool IsPartOf(const ordered_json& part, const ordered_json& whole) {
  if (part.is_object()) {
    if (!whole.is_object()) return false;
    for (auto it = part.begin(); it != part.end(); ++it) {
      auto found = whole.find(it.key());
      if (found == whole.end() || !IsPartOf(it.value(), *found)) return false;
    }
    return true;
  }
  if (part.is_array()) {
    if (!whole.is_array() || part.size() > whole.size()) return false;
    for (size_t i = 0; i < part.size(); ++i) {
      if (!IsPartOf(part[i], whole[i])) return false;
    }
    return true;
  }
  return part == whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const size_t head_end = input.Byte() | (input.Byte() << 8);
  const size_t tail_start = input.Byte() | (input.Byte() << 8);
  const std::string bytes(input.rest());
  const size_t head_size = bytes.empty() ? 0 : head_end % (bytes.size() + 1);
  const size_t tail_from =
      head_size + (bytes.empty() ? 0 : tail_start % (bytes.size() - head_size + 1));
  const OversizedMessage cut{bytes.substr(0, head_size), bytes.substr(tail_from), bytes.size()};
  const ordered_json part = ReadCutMessage(cut);

  const json whole = cefrt::devtools::DecodeCbor(bytes);
  if (whole.is_discarded() || fuzz::HasRepeatedKeyOrNan(bytes)) return 0;
  // Nothing missing: all of it, in its order.
  const ordered_json all = ReadCutMessage(OversizedMessage{bytes, {}, bytes.size()});
  FUZZ_CHECK(json(all) == whole);
  FUZZ_CHECK(ReadCutMessage(OversizedMessage{{}, bytes, bytes.size()}).is_null() ||
             json(ReadCutMessage(OversizedMessage{{}, bytes, bytes.size()})) == whole);
  // Cut: less, but nothing else.
  FUZZ_CHECK(part.is_null() || IsPartOf(part, all));
  return 0;
}
