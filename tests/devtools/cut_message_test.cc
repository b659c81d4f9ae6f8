/*
 * Checks the two functions that save what they can from a message whose middle was dropped.
 * ParseHead takes the text before the cut and gives back JSON holding the members that were
 * complete. ScanTail takes the text after the cut and gives back the string members of the message
 * itself and of its params, as two separate maps. Neither input is valid JSON alone, so the tables
 * concentrate on where the cut can fall.
 */
#include "cef/devtools/cut_message.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cefrt::devtools {
namespace {

using nlohmann::json;
using Members = std::map<std::string, std::string>;

TEST(CutMessageHead, KeepsWhatCameBeforeTheCutAndDropsTheValueCutInTheMiddle) {
  struct Case {
    const char* head;
    // An empty object means the message was opened but had no complete member yet. A null value
    // means that no head could be read at all.
    json expected;
  };
  // A value counts only once something after it proves it complete. In "b":12 at the very end, b
  // is dropped because the number might go on, while a single space after it is enough to keep 12.
  // In the same way [1,2 gives [1].
  const std::vector<Case> cases = {
      {R"({"a":"x","b":"yy)", {{"a", "x"}}},
      {R"({"a":"x","b)", {{"a", "x"}}},
      {R"({"a":"x",)", {{"a", "x"}}},
      {R"({"a":"x","b":)", {{"a", "x"}}},
      // A number at the cut may be the start of a longer one; a literal may be cut too.
      {R"({"a":1,"b":12)", {{"a", 1}}},
      {R"({"a":1,"b":1.5e)", {{"a", 1}}},
      {R"({"a":1,"b":tr)", {{"a", 1}}},
      {R"({"a":1,"b":true)", {{"a", 1}}},
      {R"({"a":1,"b":12 )", {{"a", 1}, {"b", 12}}},
      {"[1,2", json::array({1})},
      // Digits at the cut inside a string, after an escaped quote or an escaped backslash.
      {R"({"a":"q\"12)", json::object()},
      {R"({"a":"\\","n":12)", {{"a", "\\"}}},
      {"{\"a\":\"ok\",\"s\":\"caf\xc3", {{"a", "ok"}}},  // Cut inside a UTF-8 sequence.
      // Open containers keep what they hold so far, however deep.
      {R"({"method":"M","params":{"args":[{"type":"string","value":"xxx)",
       {{"method", "M"}, {"params", {{"args", json::array({{{"type", "string"}}})}}}}},
      {R"({"a":[1,{"b":{}},[]],"c":{"d":null,"e":"é)",
       {{"a", json::array({1, {{"b", json::object()}}, json::array()})}, {"c", {{"d", nullptr}}}}},
      {"not json", json()},
      {"", json()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    // Converting to plain json sorts the members, so this comparison ignores their order. The
    // check after the loop compares dumped text instead, where z must stay ahead of a.
    EXPECT_EQ(json(ParseHead(c.head)), c.expected);
  }
  // Members keep the order they came in, as a request's headers must.
  EXPECT_EQ(ParseHead(R"({"h":{"z":"1","a":"2"},"c":"cut)").dump(), R"({"h":{"z":"1","a":"2"}})");
}

TEST(CutMessageTail, FindsTheStringMembersAfterTheCutAtTheTopTwoLevels) {
  struct Case {
    const char* name;
    const char* tail;
    Members top;
    Members params;
  };
  // The start of a tail can lie anywhere, even inside a string, but its last brace closes the
  // message, so levels are told from that end. In the first case initialPriority sits one level
  // below params, inside the request, and so appears in neither map. A tail that does not end an
  // object yields nothing.
  const std::vector<Case> cases = {
      {"a paused request's end, inside a body entry",
       R"(QUFBQUFB"}],"initialPriority":"High","referrerPolicy":"origin"},"frameId":"F1",)"
       R"("resourceType":"XHR","networkId":"1.2"},"sessionId":"S1"})",
       {{"sessionId", "S1"}},
       {{"frameId", "F1"}, {"resourceType", "XHR"}, {"networkId", "1.2"}}},
      {"members after the cut that only look like ones, inside an escaped string",
       R"(x\",\"frameId\":\"fake\"}","frameId":"real"},"sessionId":"S"})",
       {{"sessionId", "S"}},
       {{"frameId", "real"}}},
      {"escaped backslashes before a closing quote, and unicode escapes",
       R"(,"path":"C:\\","name":"\u00e9\"q\""}})",
       {},
       {{"path", "C:\\"}, {"name", "\xc3\xa9\"q\""}}},
      {"numbers, literals and nested values skipped",
       R"(,"n":-1.5e3,"t":true,"z":null,"o":{"deep":"no"},"a":["no"],"frameId":"F"},)"
       R"("id2":7,"sessionId":"S"})",
       {{"sessionId", "S"}},
       {{"frameId", "F"}}},
      {"a params whose key is seen; another object is not params",
       R"({"method":"M","params":{"a":"b"},"other":{"c":"d"},"sessionId":"S"})",
       {{"method", "M"}, {"sessionId", "S"}},
       {{"a", "b"}}},
      {"a string whose opening quote is the tail's first byte may be escaped",
       R"("abc","frameId":"F"}})",
       {},
       {{"frameId", "F"}}},
      {"a key cut at the start", R"(d":"v","frameId":"F"}})", {}, {{"frameId", "F"}}},
      {"a run of backslashes that reaches the start", R"(\\"}})", {}, {}},
      {"no session at the top", R"(xx"}],"frameId":"F"}})", {}, {{"frameId", "F"}}},
      {"not the end of an object", R"("a":"b"])", {}, {}},
      {"mismatched brackets", R"("a":"b"}]})", {}, {}},
      {"empty", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TailMembers found = ScanTail(c.tail);
    EXPECT_EQ(found.top, c.top);
    EXPECT_EQ(found.params, c.params);
  }
}

}  // namespace
}  // namespace cefrt::devtools
