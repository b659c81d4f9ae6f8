// Reading what the transport kept of a message over its bound: its head and its tail.
#ifndef CEF_DEVTOOLS_CUT_MESSAGE_H_
#define CEF_DEVTOOLS_CUT_MESSAGE_H_

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {

// The JSON tree of `head`, the first bytes of a message cut short: every value whole in it, and
// the containers open at the cut with what they hold so far. The value cut in the middle (a
// string, a key, a number or literal that reaches the cut) is dropped. Members keep their order
// (a request's headers do). Null when `head` does not start with a JSON value.
nlohmann::ordered_json ParseHead(std::string_view head);

// The string members found whole in `tail`, the last bytes of a message: those of its top-level
// object (`top`), and those of its "params" object (`params`), also when the tail begins inside
// that object and its key is cut off. Read from the end backwards, where it is known what lies
// inside a string; a member that reaches the start of the tail is left out.
struct TailMembers {
  std::map<std::string, std::string> top;
  std::map<std::string, std::string> params;
};
TailMembers ScanTail(std::string_view tail);

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_CUT_MESSAGE_H_
