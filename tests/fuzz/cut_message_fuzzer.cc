// What is read of a message cut short: its head's tree and its tail's string members. On any
// bytes neither may crash; on a JSON object cut anywhere, both may leave things out but never
// add a member or change a value. The first two bytes choose where the message is cut.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "cef/devtools/cut_message.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/json_checks.h"

namespace {

using nlohmann::ordered_json;
using cefrt::devtools::ParseHead;
using cefrt::devtools::ScanTail;
using cefrt::devtools::TailMembers;

// Everything in |head| is in |whole| with the same value; a container may hold less.
bool IsPrefixOf(const ordered_json& head, const ordered_json& whole) {
  if (head.is_object()) {
    if (!whole.is_object()) return false;
    for (const auto& [key, value] : head.items()) {
      auto it = whole.find(key);
      if (it == whole.end() || !IsPrefixOf(value, *it)) return false;
    }
    return true;
  }
  if (head.is_array()) {
    if (!whole.is_array() || head.size() > whole.size()) return false;
    for (size_t i = 0; i < head.size(); ++i) {
      if (!IsPrefixOf(head[i], whole[i])) return false;
    }
    return true;
  }
  return head == whole;
}

std::map<std::string, std::string> StringMembers(const ordered_json& object) {
  std::map<std::string, std::string> out;
  if (!object.is_object()) return out;
  for (const auto& [key, value] : object.items()) {
    if (value.is_string()) out[key] = value.get<std::string>();
  }
  return out;
}

bool IsSubsetOf(const std::map<std::string, std::string>& part,
                const std::map<std::string, std::string>& whole) {
  for (const auto& [key, value] : part) {
    auto it = whole.find(key);
    if (it == whole.end() || it->second != value) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const size_t head_cut = input.Byte() | (input.Byte() << 8);
  // The transport splits messages at NUL bytes, so no message holds one.
  std::string_view text = input.rest();
  text = text.substr(0, text.find('\0'));
  const size_t cut = text.empty() ? 0 : head_cut % (text.size() + 1);
  const std::string_view head = text.substr(0, cut);
  const std::string_view tail = text.substr(cut);

  const ordered_json head_tree = ParseHead(head);
  const TailMembers tail_members = ScanTail(tail);

  const ordered_json whole = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!whole.is_object()) return 0;
  if (fuzz::HasRepeatedKey(text)) return 0;

  // Whole, both see all of it.
  FUZZ_CHECK(ParseHead(text) == whole);
  const TailMembers all = ScanTail(text);
  FUZZ_CHECK(all.top == StringMembers(whole));
  const auto params = whole.find("params");
  if (params != whole.end() && params->is_object()) {
    FUZZ_CHECK(all.params == StringMembers(*params));
  }

  // Cut, they see less but nothing else.
  FUZZ_CHECK(head_tree.is_null() || IsPrefixOf(head_tree, whole));
  FUZZ_CHECK(IsSubsetOf(tail_members.top, StringMembers(whole)));
  // A tail that starts inside an object whose key it lost takes it for "params", the one
  // object an event has: so only for such messages are its members known to be params'.
  bool only_params = true;
  for (const auto& [key, value] : whole.items()) only_params &= !value.is_object() || key == "params";
  if (only_params) {
    FUZZ_CHECK(tail_members.params.empty() ||
               (params != whole.end() && IsSubsetOf(tail_members.params, StringMembers(*params))));
  }
  return 0;
}
