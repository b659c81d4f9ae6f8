// Value types shared by the DevTools connection and its sessions.
#ifndef CEF_DEVTOOLS_PROTOCOL_H_
#define CEF_DEVTOOLS_PROTOCOL_H_

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace cefrt::devtools {

// The answer to one command. On error, `result` is null and `error` holds the
// peer's message (or "connection closed" when no answer can come any more).
struct Reply {
  bool ok = false;
  nlohmann::json result;
  int error_code = 0;
  std::string error;
};

// One protocol event. `session_id` is empty for events of the browser target.
struct Event {
  std::string method;
  std::string session_id;
  nlohmann::json params;
  // The engine's message was over the transport's bound and was cut: `params` holds what came
  // before the cut (the value cut in the middle left out) and its top-level string members
  // after it; the rest, typically a large string such as a request body, is missing.
  bool oversized = false;
};

// Reading fields of a message without trusting its shape: a missing field or one of another
// type reads as empty.
inline std::string StringField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::string();
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline const nlohmann::json& ObjectField(const nlohmann::json& object, const char* key) {
  static const nlohmann::json empty = nlohmann::json::object();
  if (!object.is_object()) return empty;
  auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : empty;
}

// All run on the connection's reader thread; keep them short and never block
// on a reply from the same connection there.
using ReplyCallback = std::function<void(Reply)>;
using EventCallback = std::function<void(const Event&)>;
using RawEventCallback = std::function<void(std::string message)>;
using ClosedCallback = std::function<void()>;

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_PROTOCOL_H_
