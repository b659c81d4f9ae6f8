/*
 * Checks what ReadCutMessage can rebuild from a large CBOR message of which only the first and
 * last bytes were kept. Two sample events are encoded once, Cut takes a chosen middle out of them,
 * and At finds the offsets by the large strings inside. A table pairs each cut with the JSON
 * expected back, and a single loop compares the two as text. A null result stands for a cut from
 * which nothing could be read.
 */
#include "cef/devtools/cut_message.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cbor_codec.h"

namespace cefrt::devtools {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::EngineCbor;

// What the transport keeps of |bytes| cut at |head_end|, with its bytes from |tail_start| on.
OversizedMessage Cut(const std::string& bytes, size_t head_end, size_t tail_start) {
  // The size is that of the whole message, so the gap is whatever head and tail leave of it.
  // |tail_start| may equal the size, which gives an empty tail; beyond it substr throws.
  return OversizedMessage{bytes.substr(0, head_end), bytes.substr(tail_start), bytes.size()};
}

// Where |marker| begins in |bytes|, plus |plus|.
size_t At(const std::string& bytes, const std::string& marker, long plus = 0) {
  const size_t at = bytes.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  // A negative |plus| steps back before the marker: unsigned addition wraps, so -2 gives at - 2.
  return at + plus;
}

TEST(CutMessage, KeepsTheHeadAndGoesOnInTheTailWhereTheEnvelopesSayItCan) {
  // Each filler has a letter of its own, so At finds the start of just the string it is asked for.
  const std::string big(5000, 'B');
  const std::string body(5000, 'P');
  const std::string entry(5000, 'E');
  const ordered_json console = {
      {"method", "Runtime.consoleAPICalled"},
      {"params", {{"type", "log"}, {"args", {{{"type", "string"}, {"value", big}}}}, {"n", -2}}},
      {"sessionId", "S1"}};
  const ordered_json paused = {{"method", "Fetch.requestPaused"},
                               {"params",
                                {{"requestId", "job-1"},
                                 {"request",
                                  {{"url", "https://a.test/up"},
                                   {"headers", {{"Zeta", "1"}, {"Alpha", "caf\xe9"}}},
                                   {"postData", body},
                                   {"postDataEntries", {{{"bytes", entry}}}},
                                   {"initialPriority", "High"}}},
                                 {"frameId", "F1"},
                                 {"resourceType", "XHR"}}},
                               {"sessionId", "S2"}};
  const std::string c = EngineCbor(console);
  const std::string p = EngineCbor(paused);
  struct Case {
    const char* name;
    OversizedMessage cut;
    ordered_json expected;
  };
  // The first case keeps 100 bytes of the 5000-byte value in the head and 10 in the tail: the
  // broken value is dropped, but n and sessionId behind it are read. In the second the gap runs
  // from one string into another, so initialPriority is lost with them and reading resumes at
  // frameId, outside the request map.
  const std::vector<Case> cases = {
      {"one string across the gap: what follows it is read",
       Cut(c, At(c, big, 100), At(c, big, 4990)),
       {{"method", "Runtime.consoleAPICalled"},
        {"params", {{"type", "log"}, {"args", {{{"type", "string"}}}}, {"n", -2}}},
        {"sessionId", "S1"}}},
      {"two large strings: reading goes on at the end of the map they are in",
       Cut(p, At(p, body, 10), At(p, entry, 4000)),
       {{"method", "Fetch.requestPaused"},
        {"params",
         {{"requestId", "job-1"},
          {"request",
           {{"url", "https://a.test/up"}, {"headers", {{"Zeta", "1"}, {"Alpha", "caf\xe9"}}}}},
          {"frameId", "F1"},
          {"resourceType", "XHR"}}},
        {"sessionId", "S2"}}},
      {"a tail too short for any known end: the open maps keep what they had",
       Cut(p, At(p, body, 10), p.size() - 3),
       {{"method", "Fetch.requestPaused"},
        {"params",
         {{"requestId", "job-1"},
          {"request",
           {{"url", "https://a.test/up"}, {"headers", {{"Zeta", "1"}, {"Alpha", "caf\xe9"}}}}}}}}},
      {"a cut inside a string's length: nothing after it",
       Cut(c, At(c, big, -2), c.size() - 10),
       {{"method", "Runtime.consoleAPICalled"},
        {"params", {{"type", "log"}, {"args", {{{"type", "string"}}}}}}}},
      {"a head with no whole item", Cut(c, 5, c.size() - 10), nullptr},
      {"no tail at all",
       Cut(c, At(c, big), c.size()),
       {{"method", "Runtime.consoleAPICalled"},
        {"params", {{"type", "log"}, {"args", {{{"type", "string"}}}}}}}},
      {"bytes that are no CBOR", OversizedMessage{"\xd8\x18\x5a\0\0\0\x09\xbf\xc1", "x", 20},
       nullptr},
      {"parts that overlap", OversizedMessage{c, c, c.size()}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // One header value is not valid UTF-8, on which a plain dump() throws, so both sides are
    // written with the replacing handler.
    const ordered_json got = ReadCutMessage(k.cut);
    // dump() shows the order: a request's headers keep the engine's.
    EXPECT_EQ(got.dump(-1, ' ', false, json::error_handler_t::replace),
              k.expected.dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

}  // namespace
}  // namespace cefrt::devtools
