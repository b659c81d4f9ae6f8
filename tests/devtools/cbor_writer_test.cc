#include "cef/devtools/cbor_writer.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "cef/devtools/cbor_tree.h"
#include "tests/support/cbor_codec.h"

namespace cefrt::devtools {
namespace {

using nlohmann::json;
using testing::DecodeFramed;
using testing::EngineCbor;

TEST(CborWriter, WritesTheEnginesOwnFormThatAnyReaderTakes) {
  const json values[] = {
      {{"id", 1}, {"method", "Page.navigate"}, {"params", {{"url", "https://a.test/\xc3\xa9"}}}},
      {{"params", {{"headers", json::array({{{"name", "X-Bin"}, {"value", "caf\xe9"}}})}}}},
      {{"n", json::array({0, 23, 24, 255, 256, 65535, 65536, 4294967296u, UINT64_MAX, -1, -24, -25,
                          INT64_MIN})}},
      {{"f", json::array({0.5, -1e300, 3.0})}, {"b", json::array({true, false, nullptr})}},
      {{"empty", json::object()}, {"none", json::array()}, {"s", std::string(70000, 's')}},
  };
  for (const json& value : values) {
    SCOPED_TRACE(value.dump(-1, ' ', false, json::error_handler_t::replace).substr(0, 80));
    const std::string written = EncodeCbor(value);
    // Byte for byte what the engine writes, which another CBOR reader takes as the same value.
    EXPECT_EQ(written, EngineCbor(value));
    EXPECT_EQ(DecodeFramed(written), value);
    EXPECT_EQ(DecodeCbor(written), value);
  }
}

TEST(CborWriter, ClosingWhatIsNotOpenIsAFault) {
  CborWriter writer;
  writer.OpenArray();
  writer.Close();
  EXPECT_EQ(writer.open_count(), 0u);
  EXPECT_THROW(writer.Close(), std::logic_error);
}

}  // namespace
}  // namespace cefrt::devtools
