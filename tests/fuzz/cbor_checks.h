// Facts about CBOR messages that the fuzz targets' properties depend on.
#ifndef TESTS_FUZZ_CBOR_CHECKS_H_
#define TESTS_FUZZ_CBOR_CHECKS_H_

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cef/devtools/cbor_reader.h"

namespace fuzz {

// Whether a map in |bytes| (one whole CBOR item) names one key twice, or a float is NaN: then
// which value counts, or whether two values are equal, is no longer one answer, and properties
// comparing readers do not hold.
inline bool HasRepeatedKeyOrNan(std::string_view bytes) {
  struct Handler {
    bool found = false;
    std::vector<std::set<std::string>> keys;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(int64_t) { return true; }
    bool number_unsigned(uint64_t) { return true; }
    bool number_float(double value, const std::string&) {
      found = found || std::isnan(value);
      return true;
    }
    bool string(std::string&) { return true; }
    bool start_object(size_t) {
      keys.emplace_back();
      return true;
    }
    bool key(std::string& name) {
      found = found || !keys.back().insert(name).second;
      return true;
    }
    bool end_object() {
      keys.pop_back();
      return true;
    }
    bool start_array(size_t) { return true; }
    bool end_array() { return true; }
  } handler;
  cefrt::devtools::ReadCbor(cefrt::devtools::CborBytes::Whole(bytes), handler);
  return handler.found;
}

}  // namespace fuzz

#endif  // TESTS_FUZZ_CBOR_CHECKS_H_
