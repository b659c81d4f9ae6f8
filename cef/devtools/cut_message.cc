#include "cef/devtools/cut_message.h"

#include <optional>
#include <utility>
#include <vector>

namespace cefrt::devtools {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes of numbers and of true, false and null.
bool IsLiteralByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '+' || c == '-';
}

// Whether the end of `head` (which starts a message) lies inside a string.
bool EndsInsideString(std::string_view head) {
  bool inside = false;
  for (size_t i = 0; i < head.size(); ++i) {
    if (!inside) {
      inside = head[i] == '"';
    } else if (head[i] == '\\') {
      ++i;
    } else if (head[i] == '"') {
      inside = false;
    }
  }
  return inside;
}

// A SAX handler that builds the tree as the parser goes, so that what was built before the cut
// stays when the input ends early.
class PrefixBuilder {
 public:
  ordered_json Take() { return std::move(root_); }

  bool null() { return Add(nullptr) != nullptr; }
  bool boolean(bool value) { return Add(value) != nullptr; }
  bool number_integer(ordered_json::number_integer_t value) { return Add(value) != nullptr; }
  bool number_unsigned(ordered_json::number_unsigned_t value) { return Add(value) != nullptr; }
  bool number_float(ordered_json::number_float_t value, const ordered_json::string_t&) {
    return Add(value) != nullptr;
  }
  bool string(ordered_json::string_t& value) { return Add(std::move(value)) != nullptr; }
  bool binary(ordered_json::binary_t& value) { return Add(ordered_json::binary(value)) != nullptr; }
  bool start_object(std::size_t) { return Open(ordered_json::object()); }
  bool start_array(std::size_t) { return Open(ordered_json::array()); }
  bool key(ordered_json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  ordered_json* Add(ordered_json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    ordered_json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    ordered_json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Open(ordered_json container) {
    ordered_json* added = Add(std::move(container));
    open_.push_back(added);
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  ordered_json root_;
  // Containers not yet closed, innermost last. A child's address is stable while it is open:
  // nothing is added to its parent meanwhile.
  std::vector<ordered_json*> open_;
  std::string key_;
};

// Reads the tail backwards, one token at a time; `at_` is one past the next byte to read.
class TailScanner {
 public:
  explicit TailScanner(std::string_view tail) : text_(tail), at_(tail.size()) {}

  TailMembers Scan() {
    TailMembers found;
    std::vector<Frame> open;  // Containers entered from their end, the message's own first.
    bool params_closed = false;
    while (true) {
      SkipSpace();
      if (at_ == 0) break;
      const char c = text_[at_ - 1];
      if (open.empty() && c != '}') break;  // Not the end of a JSON object.
      if (c == '}' || c == ']') {
        open.push_back(Frame{c == '}', {}});
        --at_;
        continue;
      }
      if (c == ',') {
        --at_;
        continue;
      }
      if (c == '{' || c == '[') {
        if (open.back().object != (c == '{')) break;  // Mismatched: not JSON.
        --at_;
        Frame closed = std::move(open.back());
        open.pop_back();
        if (open.empty()) {
          found.top = std::move(closed.members);
          return found;
        }
        std::optional<std::string> key;
        if (!ReadKey(key)) break;
        if (open.size() == 1 && closed.object && key == "params") {
          found.params = std::move(closed.members);
          params_closed = true;
        }
        continue;
      }
      std::optional<std::string> value;
      if (c == '"') {
        std::optional<std::string> text = ReadString();
        if (!text) break;
        value = std::move(text);
      } else if (IsLiteralByte(c)) {
        while (at_ > 0 && IsLiteralByte(text_[at_ - 1])) --at_;
        if (at_ == 0) break;  // It may go on before the tail.
      } else {
        break;  // Not JSON.
      }
      std::optional<std::string> key;
      if (!ReadKey(key)) break;
      Frame& frame = open.back();
      if (key && value && frame.object && open.size() <= 2) frame.members.emplace(*key, *value);
    }
    if (!open.empty() && open[0].object) found.top = std::move(open[0].members);
    if (open.size() >= 2 && open[1].object && !params_closed) {
      found.params = std::move(open[1].members);
    }
    return found;
  }

 private:
  struct Frame {
    bool object;
    std::map<std::string, std::string> members;
  };

  void SkipSpace() {
    while (at_ > 0 && IsSpace(text_[at_ - 1])) --at_;
  }

  // Before a value just read: its key, when it is an object's member. False when the key
  // reaches the start of the tail or the bytes are not JSON.
  bool ReadKey(std::optional<std::string>& key) {
    SkipSpace();
    if (at_ == 0) return false;
    if (text_[at_ - 1] != ':') return true;  // An array element.
    --at_;
    SkipSpace();
    if (at_ == 0 || text_[at_ - 1] != '"') return false;
    key = ReadString();
    return key.has_value();
  }

  // Reads the string whose closing quote is the next byte, and decodes it. Nullopt when its
  // opening quote is not surely in the tail: a quote is real when the backslashes before it are
  // even in number, which is known only where a byte that is not a backslash precedes them.
  std::optional<std::string> ReadString() {
    const size_t close = at_ - 1;
    size_t i = close;
    while (i > 0) {
      --i;
      if (text_[i] != '"') continue;
      size_t run = 0;
      while (run < i && text_[i - 1 - run] == '\\') ++run;
      if (run == i) return std::nullopt;  // The run reaches the start of the tail.
      if (run % 2 != 0) continue;
      at_ = i;
      json decoded = json::parse(text_.substr(i, close - i + 1), nullptr, false);
      if (!decoded.is_string()) return std::nullopt;
      return decoded.get<std::string>();
    }
    return std::nullopt;
  }

  std::string_view text_;
  size_t at_;
};

}  // namespace

ordered_json ParseHead(std::string_view head) {
  // A number or literal that reaches the cut may be cut itself (12 of 1234): leave it out.
  if (!EndsInsideString(head)) {
    while (!head.empty() && IsLiteralByte(head.back())) head.remove_suffix(1);
  }
  PrefixBuilder builder;
  ordered_json::sax_parse(head.begin(), head.end(), &builder);
  return builder.Take();
}

TailMembers ScanTail(std::string_view tail) {
  return TailScanner(tail).Scan();
}

}  // namespace cefrt::devtools
