/*
 * Forwards each command to the shared connection, tagged with the session's id, which stays
 * unmoved because later sends and Owns() need it.
 */
#include "cef/devtools/session.h"

#include <utility>

namespace cefrt::devtools {

int Session::Send(std::string_view method, nlohmann::json params, ReplyCallback on_reply) const {
  return connection_->Send(method, std::move(params), id_, std::move(on_reply));
}

// Not for the connection's reader thread: blocking there on a reply from the same connection would
// hold up that reply.
std::optional<Reply> Session::SendAndWait(std::string_view method, nlohmann::json params,
                                          std::chrono::milliseconds timeout) const {
  return connection_->SendAndWait(method, std::move(params), id_, timeout);
}

}  // namespace cefrt::devtools
