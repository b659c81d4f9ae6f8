#include "cef/devtools/connection.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

#include "cef/common/complain.h"
#include "cef/common/cond_var.h"
#include "cef/devtools/cbor_tree.h"
#include "cef/devtools/cbor_writer.h"
#include "cef/devtools/cut_message.h"

namespace cefrt::devtools {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr char kClosedMessage[] = "connection closed";

// Leaves ok and error_code at their defaults; the text is what marks a failure made here rather
// than by the engine.
Reply ErrorReply(std::string message) {
  Reply reply;
  reply.error = std::move(message);
  return reply;
}

// One stderr line per skipped message, with a short, printable excerpt.
void LogSkipped(const char* reason, const std::string& text) {
  Complain(std::string("devtools: skipped malformed message (") + reason + ", " +
           std::to_string(text.size()) + " bytes): " + PrintableExcerpt(text));
}

// "46.7 MB".
std::string DescribeMegabytes(size_t bytes) {
  char text[32];
  // Decimal megabytes: 46,700,000 bytes print as "46.7 MB".
  std::snprintf(text, sizeof(text), "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

bool IsCommandId(const ordered_json& id) {
  if (!id.is_number_integer()) return false;
  // Read as 64 bits and checked before narrowing to int. The accepted range, 1 to 2147483647, is
  // the one SendText hands out.
  int64_t value = id.get<int64_t>();
  return value > 0 && value <= std::numeric_limits<int>::max();
}

std::string Serialize(int id, std::string_view method, std::string_view session_id,
                      const std::function<void(CborWriter&)>& write_params) {
  CborWriter writer;
  writer.OpenMap();
  writer.Key("id");
  writer.Unsigned(static_cast<uint64_t>(id));
  writer.Key("method");
  writer.Text(method);
  if (!session_id.empty()) {
    writer.Key("sessionId");
    writer.Text(session_id);
  }
  writer.Key("params");
  write_params(writer);
  writer.Close();
  return writer.Take();
}

// The method of an event as the engine writes it: its map's first member. Empty otherwise.
std::string_view EventMethodOf(std::string_view message) {
  static constexpr std::string_view kMethodKey = "\x66method";
  const auto byte = [&message](size_t at) { return static_cast<unsigned char>(message[at]); };
  if (message.size() < 3 || byte(0) != 0xd8 || byte(1) != 0x18 || byte(2) < 0x40 ||
      byte(2) > 0x5b) {
    return {};
  }
  // Past the envelope and the map's start.
  size_t at = 3 + (byte(2) < 0x58 ? 0 : size_t{1} << (byte(2) - 0x58)) + 1;
  if (message.size() < at + kMethodKey.size() + 1 ||
      message.substr(at, kMethodKey.size()) != kMethodKey) {
    return {};
  }
  at += kMethodKey.size();
  const unsigned char text = byte(at++);
  size_t size = 0;
  if (text >= 0x60 && text < 0x78) {
    size = text - 0x60;
  } else if (text == 0x78 && at < message.size()) {
    size = byte(at++);
  } else {
    return {};
  }
  if (size > message.size() - at) return {};
  return message.substr(at, size);
}

// A throwing handler must not take the reader thread down with it.
template <typename Fn>
void Guarded(const char* what, const std::string& name, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Complain(std::string("devtools: ") + what + " " + name + " threw: " + e.what());
  } catch (...) {
    Complain(std::string("devtools: ") + what + " " + name + " threw");
  }
}

}  // namespace

Connection::Connection(int read_fd, int write_fd, TransportLimits limits)
    : transport_(read_fd, write_fd, limits) {}

Connection::~Connection() {
  // Commands still pending get their "connection closed" reply in here at the latest, so what
  // their callbacks use must still exist.
  Close();
}

bool Connection::On(std::string method, EventCallback handler) {
  MutexLock lock(mu_);
  if (started_.load(std::memory_order_relaxed) || !handler) {
    if (handler) Complain("devtools: On(" + method + ") after Start refused");
    return false;
  }
  handlers_[std::move(method)].push_back(std::move(handler));
  return true;
}

bool Connection::OnClosed(ClosedCallback handler) {
  MutexLock lock(mu_);
  if (started_.load(std::memory_order_relaxed) || !handler) return false;
  closed_handlers_.push_back(std::move(handler));
  return true;
}

bool Connection::OnRaw(std::string method, RawEventCallback handler) {
  MutexLock lock(mu_);
  if (started_.load(std::memory_order_relaxed) || !handler) return false;
  for (const auto& entry : raw_handlers_) {
    if (entry.first == method) return false;
  }
  raw_handlers_.emplace_back(std::move(method), std::move(handler));
  return true;
}

bool Connection::Start() {
  MutexLock lock(mu_);
  if (started_.load(std::memory_order_relaxed) || closed_.load(std::memory_order_relaxed)) {
    return false;
  }
  started_.store(true, std::memory_order_relaxed);
  return transport_.Start([this](std::string text) { HandleMessage(std::move(text)); },
                          [this] { HandleClosed(); },
                          [this](OversizedMessage cut) { HandleOversized(std::move(cut)); });
}

int Connection::Send(std::string_view method, json params, std::string_view session_id,
                     ReplyCallback on_reply) {
  return SendText(method, session_id, std::move(on_reply), [&](int id) {
    return Serialize(id, method, session_id, [&params](CborWriter& writer) {
      if (params.is_null()) {
        writer.OpenMap();
        writer.Close();
      } else {
        writer.Value(params);
      }
    });
  });
}

int Connection::SendSerialized(std::string_view method, std::string_view params_cbor,
                               std::string_view session_id, ReplyCallback on_reply) {
  return SendText(method, session_id, std::move(on_reply), [&](int id) {
    return Serialize(id, method, session_id,
                     [params_cbor](CborWriter& writer) { writer.Raw(params_cbor); });
  });
}

int Connection::SendText(std::string_view method, std::string_view session_id,
                         ReplyCallback on_reply, const std::function<std::string(int)>& text_of) {
  if (closed()) {
    if (on_reply) on_reply(ErrorReply(kClosedMessage));
    return 0;
  }
  // A long-lived kiosk may send more than 2^31 commands; wrap instead of overflowing.
  int id = static_cast<int>(next_id_.fetch_add(1, std::memory_order_relaxed) %
                            std::numeric_limits<int>::max()) +
           1;
  std::string text = text_of(id);
  if (on_reply) {
    MutexLock lock(mu_);
    if (closed_.load(std::memory_order_relaxed)) {
      lock.Unlock();
      on_reply(ErrorReply(kClosedMessage));
      return 0;
    }
    // Registered before writing: the reply can arrive before Send returns.
    pending_.emplace(id, std::move(on_reply));
  }
  if (!transport_.Send(text)) {
    // HandleClosed may already have taken and failed it; then nothing is left here.
    if (ReplyCallback callback = TakePending(id)) callback(ErrorReply(kClosedMessage));
    return 0;
  }
  return id;
}

std::optional<Reply> Connection::SendAndWait(std::string_view method, json params,
                                             std::string_view session_id,
                                             std::chrono::milliseconds timeout) {
  if (OnReaderThread()) {
    return ErrorReply("SendAndWait on the devtools reader thread would never see its reply");
  }
  struct Waiter {
    Mutex mu;
    CondVar cv;
    std::optional<Reply> reply GUARDED_BY(mu);
  };
  // Shared, because a late reply may arrive after this call timed out and returned.
  auto waiter = std::make_shared<Waiter>();
  int id = Send(method, std::move(params), session_id, [waiter](Reply reply) {
    MutexLock lock(waiter->mu);
    waiter->reply = std::move(reply);
    waiter->cv.NotifyAll();
  });
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  MutexLock lock(waiter->mu);
  while (!waiter->reply && waiter->cv.WaitUntil(waiter->mu, deadline)) {
  }
  if (!waiter->reply) {
    lock.Unlock();
    TakePending(id);
    lock.Lock();
    if (!waiter->reply) return std::nullopt;
  }
  return std::move(waiter->reply);
}

void Connection::Close() {
  transport_.Close();
  // The reader has run HandleClosed unless it was never started or this is
  // the reader thread itself; a second call does nothing.
  HandleClosed();
}

ReplyCallback Connection::TakePending(int id) {
  MutexLock lock(mu_);
  auto it = pending_.find(id);
  if (it == pending_.end()) return {};
  ReplyCallback callback = std::move(it->second);
  pending_.erase(it);
  return callback;
}

const RawEventCallback* Connection::RawHandlerFor(const std::string& text) const {
  if (raw_handlers_.empty()) return nullptr;
  const std::string_view method = EventMethodOf(text);
  return method.empty() ? nullptr : RawHandlerForMethod(method);
}

const RawEventCallback* Connection::RawHandlerForMethod(std::string_view method) const {
  for (const auto& entry : raw_handlers_) {
    // The returned pointer stays valid because the list no longer changes once the connection has
    // started.
    if (entry.first == method) return &entry.second;
  }
  return nullptr;
}

// Reader thread.
void Connection::HandleMessage(std::string text) {
  if (const RawEventCallback* raw = RawHandlerFor(text)) {
    return Guarded("raw handler for", "event", [&] { (*raw)(std::move(text)); });
  }
  json message = DecodeCbor(text);
  if (message.is_discarded()) return LogSkipped("not valid CBOR", text);
  if (!message.is_object()) return LogSkipped("not a map", text);

  auto id_it = message.find("id");
  if (id_it != message.end()) {
    if (!id_it->is_number_integer()) return LogSkipped("id is not an integer", text);
    int64_t id = id_it->get<int64_t>();
    if (id <= 0 || id > std::numeric_limits<int>::max()) {
      return LogSkipped("id out of range", text);
    }
    return HandleReply(static_cast<int>(id), message);
  }

  auto method_it = message.find("method");
  if (method_it == message.end() || !method_it->is_string()) {
    return LogSkipped("neither a reply nor an event", text);
  }
  std::string session_id;
  auto session_it = message.find("sessionId");
  if (session_it != message.end()) {
    if (!session_it->is_string()) return LogSkipped("sessionId is not a string", text);
    session_id = std::move(session_it->get_ref<std::string&>());
  }
  json params;
  auto params_it = message.find("params");
  if (params_it != message.end()) {
    params = std::move(*params_it);
  } else {
    params = json::object();
  }
  HandleEvent(Event{std::move(method_it->get_ref<std::string&>()), std::move(session_id),
                    std::move(params)});
}

// Reader thread. The head holds the message's first members (the engine writes "id" or
// "method" first, then an event's params up to the cut); the tail holds what follows the cut.
void Connection::HandleOversized(OversizedMessage cut) {
  const std::string size = DescribeMegabytes(cut.total_bytes);
  ordered_json head = ReadCutMessage(cut);
  if (!head.is_object()) {
    return Complain("devtools: skipped an oversized message (" + size + ") that is not an object");
  }
  auto id_it = head.find("id");
  if (id_it != head.end()) {
    if (!IsCommandId(*id_it)) {
      return Complain("devtools: skipped an oversized reply (" + size + ") with a bad id");
    }
    return DeliverReply(id_it->get<int>(), ErrorReply("the engine's reply was too large (" + size +
                                                      ") and was dropped"));
  }
  const std::string method = StringField(head, "method");
  if (method.empty()) {
    return Complain("devtools: skipped an oversized message (" + size +
                    ") that is neither a reply nor an event");
  }
  cut_bodies_.Say(method,
                  "devtools: the body of an oversized " + method + " (" + size + ") was cut");
  std::string session_id = StringField(head, "sessionId");
  auto params_it = head.find("params");
  ordered_json params = params_it != head.end() && params_it->is_object() ? std::move(*params_it)
                                                                          : ordered_json::object();
  // A raw handler gets the event written again, its members in the engine's order.
  if (const RawEventCallback* raw = RawHandlerForMethod(method)) {
    ordered_json message = {{"method", method}, {"params", std::move(params)}};
    if (!session_id.empty()) message["sessionId"] = session_id;
    std::string text = EncodeCbor(message);
    return Guarded("raw handler for", method, [&] { (*raw)(std::move(text)); });
  }
  HandleEvent(Event{method, std::move(session_id), json(std::move(params)), /*oversized=*/true});
}

// Reader thread.
void Connection::HandleReply(int id, json& message) {
  Reply reply;
  auto error_it = message.find("error");
  if (error_it != message.end()) {
    const json& error = *error_it;
    if (error.is_object()) {
      reply.error = StringField(error, "message");
      reply.error_code = IntField(error, "code");
    } else {
      reply.error = error.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    if (reply.error.empty()) reply.error = "unknown error";
  } else {
    reply.ok = true;
    auto result_it = message.find("result");
    reply.result = result_it != message.end() ? std::move(*result_it) : json::object();
  }
  DeliverReply(id, std::move(reply));
}

// Reader thread.
void Connection::DeliverReply(int id, Reply reply) {
  ReplyCallback callback = TakePending(id);
  if (!callback) {
    // No callback means that none was given or that the waiter has timed out. A success is then
    // dropped quietly, while a failure is still logged, as nobody else would report it.
    if (!reply.ok) {
      Complain("devtools: command " + std::to_string(id) + " failed (" +
               std::to_string(reply.error_code) + "): " + reply.error);
    }
    return;
  }
  Guarded("reply callback for command", std::to_string(id), [&] { callback(std::move(reply)); });
}

// Reader thread.
void Connection::HandleEvent(Event event) {
  auto it = handlers_.find(event.method);
  if (it == handlers_.end()) return;
  for (const EventCallback& handler : it->second) {
    // Guarded one by one, so that a handler that throws does not keep the next from running.
    Guarded("handler for", event.method, [&] { handler(event); });
  }
}

// Reader thread, or the thread that closed a connection that never read.
void Connection::HandleClosed() {
  std::vector<std::pair<int, ReplyCallback>> pending;
  {
    MutexLock lock(mu_);
    if (closed_.exchange(true, std::memory_order_acq_rel)) return;
    pending.reserve(pending_.size());
    for (auto& entry : pending_) pending.emplace_back(entry.first, std::move(entry.second));
    pending_.clear();
  }
  std::sort(pending.begin(), pending.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : pending) {
    ReplyCallback& callback = entry.second;
    Guarded("reply callback for command", std::to_string(entry.first),
            [&] { callback(ErrorReply(kClosedMessage)); });
  }
  for (const ClosedCallback& handler : closed_handlers_) {
    Guarded("close handler", std::string(), [&] { handler(); });
  }
}

}  // namespace cefrt::devtools
