// One attached target's view of a Connection (flatten mode).
#ifndef CEF_DEVTOOLS_SESSION_H_
#define CEF_DEVTOOLS_SESSION_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cef/devtools/connection.h"
#include "cef/devtools/protocol.h"

namespace cefrt::devtools {

// A plain value: copy it freely. It does not own the Connection, which must
// outlive every copy; owning it would make a cycle through the handlers that
// capture sessions.
class Session {
 public:
  Session(Connection& connection, std::string session_id)
      : connection_(&connection), id_(std::move(session_id)) {}

  // As Connection::Send / SendAndWait, with this session's id.
  int Send(std::string_view method, nlohmann::json params = nlohmann::json::object(),
           ReplyCallback on_reply = {}) const;
  std::optional<Reply> SendAndWait(std::string_view method, nlohmann::json params,
                                   std::chrono::milliseconds timeout) const;

  // Whether an event came from this session's target.
  bool Owns(const Event& event) const { return event.session_id == id_; }

  const std::string& id() const { return id_; }
  Connection& connection() const { return *connection_; }

 private:
  Connection* connection_;
  std::string id_;
};

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_SESSION_H_
