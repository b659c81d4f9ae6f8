// Value types shared by the DevTools connection and its sessions.
#ifndef CEF_DEVTOOLS_PROTOCOL_H_
#define CEF_DEVTOOLS_PROTOCOL_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Reading fields of a message without trusting its shape, for events, replies and hook reports
// alike: the one set of field readers. |Json| is nlohmann::json or its ordered kind.

// The member |key| of |object|, or null when |object| is no object or lacks it.
template <typename Json>
const Json* FindField(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

// A field that is there with the type asked for, or nullopt.
template <typename Json>
std::optional<std::string> FindString(const Json& object, const char* key) {
  const Json* field = FindField(object, key);
  if (!field || !field->is_string()) return std::nullopt;
  return field->template get<std::string>();
}

template <typename Json>
std::optional<int> FindInt(const Json& object, const char* key) {
  const Json* field = FindField(object, key);
  if (!field || !field->is_number_integer()) return std::nullopt;
  return field->template get<int>();
}

// A missing field or one of another type reads as empty, 0 or false.
template <typename Json>
std::string StringField(const Json& object, const char* key) {
  return FindString(object, key).value_or(std::string());
}

template <typename Json>
int IntField(const Json& object, const char* key) {
  return FindInt(object, key).value_or(0);
}

// Any number, integer or not.
template <typename Json>
double NumberField(const Json& object, const char* key) {
  const Json* field = FindField(object, key);
  return field && field->is_number() ? field->template get<double>() : 0.0;
}

template <typename Json>
bool BoolField(const Json& object, const char* key) {
  const Json* field = FindField(object, key);
  return field && field->is_boolean() && field->template get<bool>();
}

template <typename Json>
const Json& ObjectField(const Json& object, const char* key) {
  static const Json empty = Json::object();
  const Json* field = FindField(object, key);
  return field && field->is_object() ? *field : empty;
}

template <typename Json>
const Json& ArrayField(const Json& object, const char* key) {
  static const Json empty = Json::array();
  const Json* field = FindField(object, key);
  return field && field->is_array() ? *field : empty;
}

// The strings of an array field, its other items left out.
template <typename Json>
std::vector<std::string> StringsField(const Json& object, const char* key) {
  std::vector<std::string> strings;
  for (const Json& item : ArrayField(object, key)) {
    if (item.is_string()) strings.push_back(item.template get<std::string>());
  }
  return strings;
}

// All run on the connection's reader thread; keep them short and never block
// on a reply from the same connection there.
using ReplyCallback = std::function<void(Reply)>;
using EventCallback = std::function<void(const Event&)>;
using RawEventCallback = std::function<void(std::string message)>;
using ClosedCallback = std::function<void()>;

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_PROTOCOL_H_
