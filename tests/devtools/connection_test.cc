#include "cef/devtools/connection.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cef/devtools/fetch_pause.h"
#include "cef/devtools/session.h"
#include "tests/support/fake_peer.h"
#include "tests/support/wait_until.h"

namespace cefrt::devtools {
namespace {

using namespace std::chrono_literals;
using cefrt::testing::WaitUntil;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::EngineCbor;
using testing::FakePeer;
using testing::Frame;
using ::testing::HasSubstr;
using testing::Inbox;
using testing::MakePipeEnds;
using testing::PipeEnds;
using testing::PipeKind;
using ::testing::StartsWith;
using testing::Utf16;

// Members are initialised in declaration order, so ends_ must stay ahead of connection_ and peer_,
// which are built from its pipe ends. The constructor leaves the connection unstarted, because a
// test has to register its handlers before it calls Start.
class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest()
      : ends_(MakePipeEnds(PipeKind::kPipes)),
        connection_(std::make_unique<Connection>(ends_.ours_read, ends_.ours_write)),
        peer_(ends_.peer_read, ends_.peer_write) {}

  // Reads the next command the connection sent.
  json NextCommand() {
    // An empty result fails the expectation but does not stop the test. The fallback to a null
    // JSON value keeps the caller from dereferencing an empty optional.
    std::optional<json> command = peer_.ReadJson();
    EXPECT_TRUE(command.has_value()) << "no command arrived";
    return command.value_or(json());
  }

  // Records replies as "<tag>:ok:<result>" or "<tag>:error:<message>".
  ReplyCallback Record(std::string tag) {
    // The tag is captured by value because the callback can run long after Record has returned.
    // With tag "a", a result of {"n":1} is logged as a:ok:{"n":1}, the compact form that dump()
    // gives.
    return [this, tag](Reply reply) {
      log_.Add(tag + (reply.ok ? ":ok:" + reply.result.dump() : ":error:" + reply.error));
    };
  }

  PipeEnds ends_;
  std::unique_ptr<Connection> connection_;
  FakePeer peer_;
  Inbox log_;
};

// Params that are left out and params passed as nullptr must both go out as an empty object, while
// sessionId appears only when one was given. The quotes and the newline check that the url and the
// method name are escaped, since the peer has to parse them back to the same text. Ids are
// positive and grow with each Send.
TEST_F(ConnectionTest, SendsOneObjectPerCommandWithFreshIds) {
  ASSERT_TRUE(connection_->Start());
  int first = connection_->Send("Target.getTargets");
  int second = connection_->Send("Page.navigate", {{"url", "https://a.example/\"q\""}}, "S-1");
  int third = connection_->Send("Odd\"Name\n", nullptr);

  json a = NextCommand();
  EXPECT_EQ(a, json({{"id", first}, {"method", "Target.getTargets"}, {"params", json::object()}}));
  json b = NextCommand();
  EXPECT_EQ(b, json({{"id", second},
                     {"method", "Page.navigate"},
                     {"sessionId", "S-1"},
                     {"params", {{"url", "https://a.example/\"q\""}}}}));
  json c = NextCommand();
  EXPECT_EQ(c["method"], "Odd\"Name\n");
  EXPECT_EQ(c["params"], json::object());
  EXPECT_GT(first, 0);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
}

TEST_F(ConnectionTest, StringsGoAndComeAsTheirBytes) {
  ASSERT_TRUE(connection_->On("Network.event", [this](const Event& e) {
    for (const char* key : {"raw", "wide", "lone"}) log_.Add(StringField(e.params, key));
  }));
  ASSERT_TRUE(connection_->Start());
  // A header value that is not UTF-8 goes out whole.
  EXPECT_GT(connection_->Send("Fetch.continueRequest", {{"value", std::string("caf\xe9")}}), 0);
  json command = NextCommand();
  EXPECT_EQ(command["params"]["value"].get<std::string>(), "caf\xe9");
  // Text strings come in as their bytes; the engine's UTF-16 byte strings as UTF-8.
  ASSERT_TRUE(peer_.Write({{"method", "Network.event"},
                           {"params",
                            {{"raw", "caf\xe9"},
                             {"wide", Utf16(u"t\u00e9st \U0001F680")},
                             {"lone", Utf16(u"a\xd800"
                                            u"b")}}}}));
  EXPECT_THAT(log_.WaitFor(3), ElementsAre("caf\xe9", "t\xc3\xa9st \xf0\x9f\x9a\x80",
                                           "a\xef\xbf\xbd"
                                           "b"));
}

// Replies are written in the order c, a, b although the commands went out as a, b, c. Each must
// therefore find its callback by id, and the log must follow the order of the replies.
TEST_F(ConnectionTest, MatchesRepliesToTheirCommandsInArrivalOrder) {
  ASSERT_TRUE(connection_->Start());
  int a = connection_->Send("A.a", json::object(), {}, Record("a"));
  int b = connection_->Send("B.b", json::object(), {}, Record("b"));
  int c = connection_->Send("C.c", json::object(), {}, Record("c"));
  ASSERT_TRUE(peer_.Write({{"id", c}, {"result", {{"n", 3}}}}));
  ASSERT_TRUE(peer_.Write({{"id", a}, {"result", {{"n", 1}}}}));
  ASSERT_TRUE(
      peer_.Write({{"id", b}, {"error", {{"code", -32601}, {"message", "'B.b' wasn't found"}}}}));
  // A reply nobody waits for (any more) is ignored.
  ASSERT_TRUE(peer_.Write({{"id", a}, {"result", json::object()}}));
  ASSERT_TRUE(peer_.Write({{"id", 999}, {"result", json::object()}}));
  EXPECT_THAT(log_.WaitFor(3),
              ElementsAre("c:ok:{\"n\":3}", "a:ok:{\"n\":1}", "b:error:'B.b' wasn't found"));
}

TEST_F(ConnectionTest, ErrorRepliesCarryCodeAndMessage) {
  ASSERT_TRUE(connection_->Start());
  struct Case {
    json error;
    int code;
    std::string message;
  };
  // The fallbacks are covered as well as the normal shape. An error object with no message reads
  // as "unknown error", and an error that is not an object gets code 0 and its own JSON dump as
  // the message, so the quotes around "just text" stay.
  const std::vector<Case> cases = {
      {{{"code", -32000}, {"message", "Invalid InterceptionId."}},
       -32000,
       "Invalid InterceptionId."},
      {{{"code", -32602}}, -32602, "unknown error"},
      {"just text", 0, "\"just text\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.dump());
    std::optional<Reply> got;
    std::atomic<bool> done{false};
    int id = connection_->Send("Fetch.continueRequest", json::object(), {}, [&](Reply r) {
      // The reply is stored before done is set. The test thread reads got only after it has seen
      // done as true, so the atomic makes the plain optional visible to it without a lock.
      got = std::move(r);
      done = true;
    });
    ASSERT_TRUE(peer_.Write({{"id", id}, {"error", c.error}}));
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_TRUE(got->result.is_null());
    EXPECT_EQ(got->error_code, c.code);
    EXPECT_EQ(got->error, c.message);
  }
}

// Two handlers on one method both run, in the order they were registered. Network.dataReceived has
// no handler and must leave no trace in the log. The last event carries neither params nor
// sessionId, and its handler sees {} and an empty string.
TEST_F(ConnectionTest, RoutesEventsByMethodWithTheirSessionId) {
  ASSERT_TRUE(connection_->On("Fetch.requestPaused", [this](const Event& e) {
    log_.Add("first " + e.method + " [" + e.session_id + "] " + e.params.dump());
  }));
  ASSERT_TRUE(connection_->On("Fetch.requestPaused", [this](const Event& e) {
    log_.Add("second " + e.params["requestId"].get<std::string>());
  }));
  ASSERT_TRUE(connection_->On("Target.detachedFromTarget", [this](const Event& e) {
    log_.Add("detached [" + e.session_id + "] " + e.params.dump());
  }));
  ASSERT_TRUE(connection_->Start());
  ASSERT_TRUE(peer_.Write({{"method", "Network.dataReceived"}, {"params", {{"x", 1}}}}));
  ASSERT_TRUE(peer_.Write(
      {{"method", "Fetch.requestPaused"}, {"params", {{"requestId", "r1"}}}, {"sessionId", "S"}}));
  ASSERT_TRUE(peer_.Write({{"method", "Target.detachedFromTarget"}}));
  EXPECT_THAT(log_.WaitFor(3), ElementsAre("first Fetch.requestPaused [S] {\"requestId\":\"r1\"}",
                                           "second r1", "detached [] {}"));
}

TEST_F(ConnectionTest, DeliversRepliesAndEventsInArrivalOrderOnOneThread) {
  std::vector<std::thread::id> threads;
  std::mutex threads_mu;
  auto note_thread = [&] {
    std::lock_guard<std::mutex> lock(threads_mu);
    threads.push_back(std::this_thread::get_id());
  };
  ASSERT_TRUE(connection_->On("Seq.event", [&](const Event& e) {
    note_thread();
    log_.Add("event " + std::to_string(e.params["n"].get<int>()));
  }));
  ASSERT_TRUE(connection_->Start());
  std::vector<int> ids;
  for (int n = 0; n < 100; ++n) {
    ids.push_back(connection_->Send("Seq.command", json::object(), {}, [&, n](Reply) {
      note_thread();
      log_.Add("reply " + std::to_string(n));
    }));
  }
  // Everything in one burst, so many messages share one read.
  std::string burst;
  std::vector<std::string> expected;
  for (int n = 0; n < 100; ++n) {
    burst += EngineCbor(json({{"method", "Seq.event"}, {"params", {{"n", n}}}}));
    burst += EngineCbor(json({{"id", ids[99 - n]}, {"result", json::object()}}));
    expected.push_back("event " + std::to_string(n));
    expected.push_back("reply " + std::to_string(99 - n));
  }
  ASSERT_TRUE(peer_.WriteRaw(burst));
  EXPECT_THAT(log_.WaitFor(expected.size()), ElementsAreArray(expected));
  std::lock_guard<std::mutex> lock(threads_mu);
  for (const std::thread::id& id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

// The reply to c is already in the pipe when the peer closes, so it must still be delivered before
// the end is noticed. The two unanswered commands then fail in the order they were sent, and
// "closed" comes last.
TEST_F(ConnectionTest, PeerClosingFailsPendingRepliesThenReportsCloseOnce) {
  ASSERT_TRUE(connection_->OnClosed([this] { log_.Add("closed"); }));
  ASSERT_TRUE(connection_->Start());
  connection_->Send("A.a", json::object(), {}, Record("a"));
  connection_->Send("B.b", json::object(), {}, Record("b"));
  int c = connection_->Send("C.c", json::object(), {}, Record("c"));
  ASSERT_TRUE(peer_.Write({{"id", c}, {"result", json::object()}}));
  peer_.CloseAll();
  EXPECT_THAT(log_.WaitFor(4), ElementsAre("c:ok:{}", "a:error:connection closed",
                                           "b:error:connection closed", "closed"));
  EXPECT_TRUE(connection_->closed());

  // Later sends fail at once, on the caller's thread.
  std::thread::id called_on;
  bool failed = false;
  // Send returns 0 instead of an id and runs the callback before it returns. That is why called_on
  // and failed can be plain locals, read straight afterwards.
  EXPECT_EQ(connection_->Send("D.d", json::object(), {},
                              [&](Reply r) {
                                called_on = std::this_thread::get_id();
                                failed = !r.ok && r.error == "connection closed";
                              }),
            0);
  EXPECT_TRUE(failed);
  EXPECT_EQ(called_on, std::this_thread::get_id());

  // Neither an explicit Close nor the destructor may report the end again, so the log has to stay
  // at its four entries.
  connection_->Close();
  connection_.reset();
  EXPECT_EQ(log_.Snapshot().size(), 4u);
}

TEST_F(ConnectionTest, SendFailingOnABrokenPipeCallsItsCallbackOnce) {
  ASSERT_TRUE(connection_->Start());
  peer_.CloseAll();
  // Whichever wins, the write's EPIPE or the reader's EOF, the callback runs once.
  std::atomic<int> calls{0};
  connection_->Send("A.a", json::object(), {}, [&](Reply r) {
    EXPECT_FALSE(r.ok);
    ++calls;
  });
  // Destroying the connection settles the race: by the time reset() returns, the callback must
  // have run, whichever side noticed the broken pipe. It also keeps a late callback from touching
  // calls after the test has ended.
  connection_.reset();
  EXPECT_EQ(calls, 1);
}

// The runtime learns of a transport that gives up on the engine as of the engine's end. (A
// message over the bound is no such fault; see ConnectionOversized.)
TEST(ConnectionFaults, ATransportFaultClosesTheConnectionAsTheEngineEndingDoes) {
  // The provoke functions are plain pointers, so the lambdas in the table cannot capture and get
  // the connection and the peer as arguments.
  struct Case {
    const char* name;
    void (*provoke)(Connection&, FakePeer&);
    const char* said;
  };
  const Case cases[] = {
      {"an engine that stops reading",
       [](Connection& connection, FakePeer&) {
         // The peer never reads, so 1 << 20 bytes (1,048,576) overfill the pipe and the write
         // cannot finish. Send has to give up and return 0 instead of blocking for good. It has no
         // callback here, so it adds nothing to the log.
         EXPECT_EQ(connection.Send("Big.command", {{"s", std::string(1 << 20, 'x')}}), 0);
       },
       "devtools: the engine stopped reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipeEnds ends = MakePipeEnds(PipeKind::kPipes);
    Connection connection(ends.ours_read, ends.ours_write, TransportLimits{1000, 300ms});
    FakePeer peer(ends.peer_read, ends.peer_write);
    Inbox log;
    ASSERT_TRUE(connection.OnClosed([&] { log.Add("closed"); }));
    ASSERT_TRUE(connection.On("Big.event", [&](const Event&) { log.Add("event"); }));
    ASSERT_TRUE(connection.Start());
    // This small command fits in the pipe and is left waiting for a reply. It shows that a fault
    // caused by a different command still fails what was pending, before the closed handler runs.
    connection.Send("Pending.command", json::object(), {},
                    [&](Reply reply) { log.Add(reply.ok ? "ok" : "pending: " + reply.error); });
    ::testing::internal::CaptureStderr();
    c.provoke(connection, peer);
    // Waiting for both entries first means the fault has been handled by the time the captured
    // stderr is read.
    EXPECT_THAT(log.WaitFor(2), ElementsAre("pending: connection closed", "closed"));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr(c.said));
    EXPECT_TRUE(connection.closed());
    EXPECT_EQ(connection.Send("After.fault"), 0);
  }
}

// What a handler saw of an event, in one line.
std::string Describe(const Event& e) {
  // The word "cut" marks an event whose body was shortened, as in "M [S] cut {}" against "M [S]
  // {}". The expected strings in the table below rely on it.
  return e.method + " [" + e.session_id + "]" + (e.oversized ? " cut " : " ") + e.params.dump();
}

TEST(ConnectionOversized, ACutReplyFailsItsCommandAndACutEventReachesItsHandlersAndAllGoesOn) {
  using ojson = nlohmann::ordered_json;  // Members in the engine's order.
  const TransportLimits limits{256 * 1024, 10s, 64 * 1024, 4096};
  const std::string huge(1u << 20, 'x');  // Four times the bound.
  const std::string huge_base64(1u << 20, 'Q');
  const ojson paused = {
      {"method", "Fetch.requestPaused"},
      {"params",
       {{"requestId", "interception-job-7.0"},
        {"request",
         {{"url", "https://viewer.quintar.example/upload"},
          {"method", "POST"},
          {"headers", {{"X-Token", "t\"1"}, {"Content-Type", "application/octet-stream"}}},
          {"postData", huge},
          {"hasPostData", true},
          {"postDataEntries", ojson::array({{{"bytes", huge_base64}}})},
          {"initialPriority", "High"},
          {"referrerPolicy", "strict-origin-when-cross-origin"}}},
        {"frameId", "F1"},
        {"resourceType", "XHR"},
        {"networkId", "7"}}},
      {"sessionId", "S1"}};
  // What the runtime's raw handler reads of it: all it needs to continue it.
  const std::string paused_seen =
      "Fetch.requestPaused [S1] interception-job-7.0 frame F1 XHR POST "
      "https://viewer.quintar.example/upload X-Token=t\"1 Content-Type=application/octet-stream";
  struct Case {
    const char* name;
    ojson message;         // Its "id", when it has one, is set to a command sent for it.
    std::string expected;  // The start of what the handler or the reply callback got, if any.
  };
  const std::vector<Case> cases = {
      {"a reply, huge string at the end",
       {{"id", 0}, {"result", {{"body", huge}}}},
       "reply: error: the engine's reply was too large (1.0 MB) and was dropped"},
      {"a reply, huge string in the middle with fields after",
       {{"id", 0}, {"result", {{"body", huge}, {"base64Encoded", false}}}, {"sessionId", "S1"}},
       "reply: error: the engine's reply was too large (1.0 MB) and was dropped"},
      {"an event, huge string at the end",
       {{"method", "Runtime.consoleAPICalled"},
        {"params",
         {{"type", "log"}, {"args", ojson::array({{{"type", "string"}, {"value", huge}}})}}}},
       "Runtime.consoleAPICalled [] cut " +
           json({{"type", "log"}, {"args", json::array({{{"type", "string"}}})}}).dump()},
      {"an event, huge string in the middle with fields after, nested ones too",
       {{"method", "Runtime.exceptionThrown"},
        {"params",
         {{"timestamp", 1.5},
          {"exceptionDetails",
           {{"exceptionId", 1},
            {"text", "Uncaught"},
            {"exception", {{"type", "object"}, {"description", huge}, {"objectId", "O1"}}},
            {"url", "https://viewer.quintar.example/a.js"},
            {"lineNumber", 3}}}}},
        {"sessionId", "S2"}},
       "Runtime.exceptionThrown [S2] cut " +
           json({{"timestamp", 1.5},
                 {"exceptionDetails",
                  {{"exceptionId", 1},
                   {"text", "Uncaught"},
                   {"exception", {{"type", "object"}, {"objectId", "O1"}}},
                   {"url", "https://viewer.quintar.example/a.js"},
                   {"lineNumber", 3}}}})
               .dump()},
      {"a paused request with a huge upload, shaped like the engine's", paused, paused_seen},
      {"the same again", paused, paused_seen},
      {"neither a reply nor an event", {{"params", {{"s", huge}}}}, ""},
  };

  PipeEnds ends = MakePipeEnds(PipeKind::kPipes);
  Connection connection(ends.ours_read, ends.ours_write, limits);
  FakePeer peer(ends.peer_read, ends.peer_write);
  Inbox log;
  for (const char* method :
       {"Runtime.consoleAPICalled", "Runtime.exceptionThrown", "After.event"}) {
    ASSERT_TRUE(connection.On(method, [&](const Event& e) { log.Add(Describe(e)); }));
  }
  ASSERT_TRUE(connection.OnRaw("Fetch.requestPaused", [&](std::string text) {
    FetchPause p;
    if (!ParseFetchPause(text, &p)) return log.Add("unreadable: " + text.substr(0, 200));
    std::string seen = "Fetch.requestPaused [" + p.session_id + "] " + p.request_id + " frame " +
                       p.frame_id + " " + p.resource_type + " " + p.method + " " + p.url;
    for (const auto& [name, value] : p.request_headers) seen += " " + name + "=" + value;
    log.Add(seen);
  }));
  ASSERT_TRUE(connection.OnClosed([&] { log.Add("closed"); }));
  ASSERT_TRUE(connection.Start());
  ::testing::internal::CaptureStderr();
  size_t seen = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ojson message = c.message;
    if (message.contains("id")) {
      message["id"] = connection.Send("Network.getResponseBody", json::object(), {}, [&](Reply r) {
        log.Add(r.ok ? "reply: ok" : "reply: error: " + r.error);
      });
      ASSERT_TRUE(peer.ReadJson().has_value());
    }
    ASSERT_TRUE(peer.WriteRaw(EngineCbor(message)));
    // A later message still arrives.
    ASSERT_TRUE(peer.Write({{"method", "After.event"}, {"params", {{"n", i}}}}));
    std::vector<std::string> expected;
    if (!c.expected.empty()) expected.push_back(c.expected);
    expected.push_back("After.event [] {\"n\":" + std::to_string(i) + "}");
    std::vector<std::string> got = log.WaitFor(seen + expected.size());
    ASSERT_EQ(got.size(), seen + expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_THAT(got[seen + k], StartsWith(expected[k]));
    seen = got.size();
  }
  // Replies to later commands still come back.
  std::optional<Reply> later;
  std::thread responder([&] {
    std::optional<json> command = peer.ReadJson();
    if (command) peer.Write({{"id", (*command)["id"]}, {"result", {{"fine", true}}}});
  });
  later = connection.SendAndWait("Browser.getVersion", json::object(), {}, 5s);
  responder.join();
  ASSERT_TRUE(later.has_value());
  EXPECT_TRUE(later->ok);
  EXPECT_FALSE(connection.closed());
  connection.Close();
  std::string said = ::testing::internal::GetCapturedStderr();
  // Once per method, with the message's size.
  for (const char* method :
       {"Fetch.requestPaused", "Runtime.consoleAPICalled", "Runtime.exceptionThrown"}) {
    const std::string line = std::string("devtools: the body of an oversized ") + method + " (";
    size_t count = 0;
    for (size_t at = 0; (at = said.find(line, at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u) << method << " in:\n" << said;
  }
  EXPECT_THAT(said, HasSubstr("the body of an oversized Fetch.requestPaused (2.1 MB) was cut"));
  EXPECT_THAT(said, HasSubstr("skipped an oversized message (1.0 MB) that is neither"));
}

// A command may be sent before Start and still gets its callback. The log is read without waiting,
// so Close must have run the callbacks by the time it returns. The second Close adds nothing, and
// a closed connection cannot be started.
TEST_F(ConnectionTest, LocalCloseFailsPendingRepliesEvenWithoutStart) {
  ASSERT_TRUE(connection_->OnClosed([this] { log_.Add("closed"); }));
  connection_->Send("A.a", json::object(), {}, Record("a"));
  connection_->Close();
  connection_->Close();
  EXPECT_THAT(log_.Snapshot(), ElementsAre("a:error:connection closed", "closed"));
  EXPECT_FALSE(connection_->Start());
}

TEST_F(ConnectionTest, SkipsMalformedMessagesWithOneLineEach) {
  std::atomic<int> good{0};
  ASSERT_TRUE(connection_->On("Good.event", [&](const Event&) { ++good; }));
  ASSERT_TRUE(connection_->Start());
  using namespace std::string_literals;
  const std::string good_event = EngineCbor(json({{"method", "Good.event"}}));
  const std::string good_map = good_event.substr(7);  // Without its frame.
  const std::vector<std::string> malformed = {
      Frame("not cbor at all"), Frame(good_map.substr(0, good_map.size() - 1)),  // Cut short.
      EngineCbor(json::array({1, 2, 3})),
      Frame("\x18\x2a"),  // 42
      EngineCbor(json({{"id", "7"}, {"result", json::object()}})),
      EngineCbor(json({{"id", 1.5}, {"result", json::object()}})),
      EngineCbor(json({{"id", -3}, {"result", json::object()}})),
      EngineCbor(json({{"id", 99999999999}, {"result", json::object()}})),
      EngineCbor(json({{"params", json::object()}})), EngineCbor(json({{"method", 5}})),
      EngineCbor(json({{"method", "Good.event"}, {"sessionId", 7}})),
      // UTF-16 of an odd number of bytes.
      EngineCbor(
          json({{"method", "Good.event"}, {"params", {{"s", json::binary({0x41, 0, 0x42})}}}})),
      Frame(good_map + good_map),                // Two items in one frame.
      Frame("\xc1"s + good_event),               // A tag other than 24.
      Frame(std::string(300, '\x81') + "\x01"),  // Nested deeper than the reader goes.
  };
  ::testing::internal::CaptureStderr();
  for (const std::string& m : malformed) {
    ASSERT_TRUE(peer_.WriteRaw(m));
    ASSERT_TRUE(peer_.Write({{"method", "Good.event"}}));
  }
  WaitUntil([&] { return good >= static_cast<int>(malformed.size()); });
  connection_->Close();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(good, static_cast<int>(malformed.size()));
  size_t lines = 0;
  for (size_t at = 0; (at = log.find("skipped malformed message", at)) != std::string::npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, malformed.size()) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(malformed.size())) << log;
}

// An exception leaving a thread's function would end the whole process, so the one thrown by the
// handler has to be caught on the reader thread. Its text goes to stderr, and the next event is
// still delivered.
TEST_F(ConnectionTest, AThrowingHandlerDoesNotStopDelivery) {
  ASSERT_TRUE(connection_->On("Boom", [](const Event&) { throw std::runtime_error("bang"); }));
  ASSERT_TRUE(connection_->On("After", [this](const Event&) { log_.Add("after"); }));
  ASSERT_TRUE(connection_->Start());
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(peer_.Write({{"method", "Boom"}}));
  ASSERT_TRUE(peer_.Write({{"method", "After"}}));
  EXPECT_THAT(log_.WaitFor(1), ElementsAre("after"));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("bang"));
}

// Once started, the connection refuses further handlers by returning false, and a second Start is
// refused too. Stderr is captured only to keep the refusals out of the test output.
TEST_F(ConnectionTest, HandlersRegisteredAfterStartAreRefused) {
  ASSERT_TRUE(connection_->Start());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(connection_->On("Late", [](const Event&) {}));
  EXPECT_FALSE(connection_->OnClosed([] {}));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(connection_->Start());
}

TEST_F(ConnectionTest, SendAndWaitReturnsTheReplyOrTimesOut) {
  ASSERT_TRUE(connection_->Start());
  std::thread responder([this] {
    json command = NextCommand();
    peer_.Write({{"id", command["id"]}, {"result", {{"product", "Fake/1.0"}}}});
  });
  std::optional<Reply> reply =
      connection_->SendAndWait("Browser.getVersion", json::object(), {}, 5s);
  responder.join();
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(reply->result["product"], "Fake/1.0");

  auto start = std::chrono::steady_clock::now();
  // An empty optional means that the time ran out. A closed connection is reported differently, as
  // a Reply that carries an error, which the end of this test checks.
  EXPECT_FALSE(connection_->SendAndWait("Slow.command", json::object(), {}, 50ms).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // The late reply finds no waiter and is dropped harmlessly.
  json late = NextCommand();
  ASSERT_TRUE(peer_.Write({{"id", late["id"]}, {"result", json::object()}}));

  connection_->Close();
  std::optional<Reply> after = connection_->SendAndWait("X.y", json::object(), {}, 5s);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->error, "connection closed");
}

// Replies are delivered on the reader thread, so a handler that waited there for one would block
// the very thread that has to bring it. The call must come back at once with an error. The 10 s
// timeout against the 1 s bound tells a refusal from a wait that ran out.
TEST_F(ConnectionTest, SendAndWaitOnTheReaderThreadRefusesInsteadOfDeadlocking) {
  std::optional<Reply> inside;
  std::chrono::steady_clock::duration took{};
  ASSERT_TRUE(connection_->On("Ask", [&](const Event&) {
    auto start = std::chrono::steady_clock::now();
    inside = connection_->SendAndWait("Browser.getVersion", json::object(), {}, 10s);
    took = std::chrono::steady_clock::now() - start;
    log_.Add("asked");
  }));
  ASSERT_TRUE(connection_->Start());
  ASSERT_TRUE(peer_.Write({{"method", "Ask"}}));
  ASSERT_EQ(log_.WaitFor(1).size(), 1u);
  ASSERT_TRUE(inside.has_value());
  EXPECT_FALSE(inside->ok);
  EXPECT_THAT(inside->error, HasSubstr("reader thread"));
  EXPECT_LT(took, 1s);
}

TEST_F(ConnectionTest, ConcurrentSendersEachGetTheirOwnReply) {
  ASSERT_TRUE(connection_->Start());
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  // The echo thread answers while the senders are still writing, so neither pipe has to hold the
  // whole load of 4 * 200 = 800 commands. It stops early if a command cannot be read.
  std::thread echo([this] {
    for (int i = 0; i < kThreads * kPerThread; ++i) {
      std::optional<json> command = peer_.ReadJson();
      if (!command) return;
      peer_.Write({{"id", (*command)["id"]}, {"result", {{"echo", (*command)["params"]["tag"]}}}});
    }
  });
  std::atomic<int> right{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Tags such as "2/17" are unique across the threads, so a reply handed to the wrong
        // callback shows up as wrong. The callback copies its tag because the local is gone by the
        // next round of the loop.
        std::string tag = std::to_string(t) + "/" + std::to_string(i);
        connection_->Send("Echo", {{"tag", tag}}, {}, [&, tag](Reply r) {
          (r.ok && r.result["echo"] == tag ? right : wrong)++;
        });
      }
    });
  }
  for (std::thread& s : senders) s.join();
  echo.join();
  // When echo has ended, the replies are written but may not have been delivered yet, so the
  // counters need a wait of their own.
  WaitUntil([&] { return right + wrong >= kThreads * kPerThread; });
  EXPECT_EQ(right, kThreads * kPerThread);
  EXPECT_EQ(wrong, 0);
}

TEST_F(ConnectionTest, SessionTagsItsCommandsAndRecognisesItsEvents) {
  ASSERT_TRUE(connection_->Start());
  Session session(*connection_, "8F2A");
  // A copy must work as the original does, adding the same session id and sending through the same
  // Connection object, which the last line checks by address.
  Session copy = session;
  int id = copy.Send("Page.navigate", {{"url", "about:blank"}}, Record("nav"));
  json command = NextCommand();
  EXPECT_EQ(command["sessionId"], "8F2A");
  EXPECT_EQ(command["id"], id);
  ASSERT_TRUE(peer_.Write({{"id", id}, {"sessionId", "8F2A"}, {"result", {{"frameId", "F"}}}}));
  EXPECT_THAT(log_.WaitFor(1), ElementsAre("nav:ok:{\"frameId\":\"F\"}"));

  EXPECT_TRUE(session.Owns(Event{"Page.loadEventFired", "8F2A", json::object()}));
  // An event with an empty session id belongs to no session, so Owns has to reject it.
  EXPECT_FALSE(session.Owns(Event{"Page.loadEventFired", "", json::object()}));
  EXPECT_EQ(&copy.connection(), connection_.get());
}

}  // namespace
}  // namespace cefrt::devtools
