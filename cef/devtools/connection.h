// DevTools protocol connection: command ids, replies and events over a Transport.
#ifndef CEF_DEVTOOLS_CONNECTION_H_
#define CEF_DEVTOOLS_CONNECTION_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "cef/common/complain.h"
#include "cef/common/thread_annotations.h"
#include "cef/devtools/protocol.h"
#include "cef/devtools/transport.h"

namespace cefrt::devtools {

// Threads: every reply, event and close callback runs on the transport's one
// reader thread, in the order the messages arrived. Send, SendAndWait and
// Close may be called from any thread. Register handlers (On, OnClosed)
// before Start: the tables are read without a lock afterwards, so later
// registrations are refused.
class Connection {
 public:
  // Takes ownership of both descriptors (see Transport). When the transport
  // gives up on the engine (a write past its deadline), the connection closes
  // as when the engine ends. A message over the transport's bound does not
  // close it: a reply fails its one command with an error; an event reaches
  // its handlers cut (see Event::oversized), said once per method on stderr.
  Connection(int read_fd, int write_fd, TransportLimits limits = TransportLimits());
  // Closes first, so pending replies and close callbacks run before members go.
  // Must not run on the reader thread.
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Several handlers per method run in registration order. Returns false
  // (and registers nothing) after Start.
  bool On(std::string method, EventCallback handler);
  bool OnClosed(ClosedCallback handler);
  // Events of |method| reach |handler| as the whole message's bytes, unparsed, in order with the
  // rest: for the hot paths that read only a few fields (see FetchPause). One per method. An
  // event over the transport's bound comes rebuilt from what was kept of it (see
  // Event::oversized), e.g. a paused request without its body.
  bool OnRaw(std::string method, RawEventCallback handler);

  bool Start();

  // Sends one command; `session_id` targets an attached session. Returns the
  // command id, or 0 when the connection is closed, in which case `on_reply`
  // has already been called with an error. A reply with no callback is
  // dropped; an error reply with no callback is logged on stderr.
  int Send(std::string_view method, nlohmann::json params = nlohmann::json::object(),
           std::string_view session_id = {}, ReplyCallback on_reply = {});

  // As Send, with |params_cbor| already written as one map (see CborWriter).
  int SendSerialized(std::string_view method, std::string_view params_cbor,
                     std::string_view session_id = {}, ReplyCallback on_reply = {});

  // Blocks for the reply, for threads other than the reader (e.g. shutdown).
  // Returns nullopt on timeout; an error reply when closed or when called on
  // the reader thread, where waiting could never end.
  std::optional<Reply> SendAndWait(std::string_view method, nlohmann::json params,
                                   std::string_view session_id, std::chrono::milliseconds timeout);

  // Stops reading; every pending reply gets "connection closed", then the
  // close callbacks run, once. Called from a callback, nothing more is
  // delivered after that callback returns.
  void Close();

  bool closed() const { return closed_.load(std::memory_order_acquire); }
  bool OnReaderThread() const { return transport_.OnReaderThread(); }

 private:
  int SendText(std::string_view method, std::string_view session_id, ReplyCallback on_reply,
               const std::function<std::string(int)>& text_of);
  void HandleMessage(std::string text);
  void HandleOversized(OversizedMessage cut);
  // The raw handler for |text|'s method, when it has one, read from the message's head.
  const RawEventCallback* RawHandlerFor(const std::string& text) const;
  const RawEventCallback* RawHandlerForMethod(std::string_view method) const;
  void HandleReply(int id, nlohmann::json& message);
  void DeliverReply(int id, Reply reply);
  void HandleEvent(Event event);
  void HandleClosed();
  ReplyCallback TakePending(int id);

  Transport transport_;
  std::atomic<uint32_t> next_id_{0};  // Wraps within [1, INT_MAX]; see Send.
  std::atomic<bool> started_{false};
  std::atomic<bool> closed_{false};

  // Guards pending_, and the handler tables until Start. closed_ turns true
  // under it, so a callback is either failed by HandleClosed or by Send.
  Mutex mu_;
  std::unordered_map<int, ReplyCallback> pending_ GUARDED_BY(mu_);

  // Written only before Start; read by the reader thread without a lock.
  std::unordered_map<std::string, std::vector<EventCallback>> handlers_;
  std::vector<std::pair<std::string, RawEventCallback>> raw_handlers_;  // a few
  std::vector<ClosedCallback> closed_handlers_;

  // Reader thread only: the methods whose cut events were already said on stderr.
  ComplainOnce cut_bodies_;  // said once per method
};

}  // namespace cefrt::devtools

#endif  // CEF_DEVTOOLS_CONNECTION_H_
