/*
 * Runs a Transport against a fake peer over real pipes or a socket pair, and checks framing, size
 * limits, sending and closing. Wired builds both ends: what the peer writes is split at NUL bytes
 * by the transport's reader thread and handed to callbacks, while Send goes the other way and the
 * peer reads it back. The callbacks run on the reader thread, so what they share with the test is
 * atomic, is published through the Inbox, or is read only once the reader has been joined.
 * Receiving needs Start, which must come before Close; Send works without it.
 */
#include "cef/devtools/transport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_peer.h"
#include "tests/support/wait_until.h"

namespace cefrt::devtools {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAreArray;
using testing::FakePeer;
using ::testing::HasSubstr;
using testing::Inbox;
using testing::MakePipeEnds;
using testing::PipeEnds;
using testing::PipeKind;
using cefrt::testing::WaitUntil;

// Bytes written to |fd|'s pipe that its reader has not taken yet.
int UnreadBytes(int fd) {
  int unread = 0;
  // A failed ioctl gives -1, which equals no byte count, so a wait for zero goes on until it times
  // out instead of taking the failure for an empty pipe.
  return ioctl(fd, FIONREAD, &unread) == 0 ? unread : -1;
}

// A Transport and the fake peer at the other end of its pipe.
struct Wired {
  explicit Wired(PipeKind kind = PipeKind::kPipes, TransportLimits limits = TransportLimits())
      : ends(MakePipeEnds(kind)),
        transport(std::make_unique<Transport>(ends.ours_read, ends.ours_write, limits)),
        peer(ends.peer_read, ends.peer_write) {}

  bool WaitForClose() {
    return WaitUntil([this] { return closed_calls > 0; });
  }

  // Until the reader has taken every byte written to it so far.
  bool WaitForReaderToTakeAll() {
    return WaitUntil([this] { return UnreadBytes(ends.ours_read) == 0; });
  }

  void StartCollecting() {
    ASSERT_TRUE(transport->Start([this](std::string m) { inbox.Add(std::move(m)); },
                                 [this] { ++closed_calls; }));
  }

  // Declared first because members are initialised in this order: the transport and the peer both
  // take their descriptors from ends.
  PipeEnds ends;
  std::unique_ptr<Transport> transport;
  FakePeer peer;
  Inbox inbox;
  // Atomic because the reader thread counts up while the test thread polls. It counts calls rather
  // than noting that one came, so a second close report shows as 2.
  std::atomic<int> closed_calls{0};
};

// The bytes run from '!' (33) to 'z' (122) and are never NUL, so the framing cannot split a
// pattern in the middle. The step of 7 shares no factor with 90, so the sequence repeats only
// after 90 bytes and a lost or moved byte shows. With seed 1 the first two bytes are 33 + 1 = 34
// and 33 + 8 = 41.
std::string Pattern(size_t size, char seed) {
  std::string s(size, ' ');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('!' + (seed + i * 7) % 90);
  return s;
}

TEST(TransportFraming, SplitsTheByteStreamIntoMessages) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // Written separately, with a pause between.
    std::vector<std::string> expected;
  };
  using namespace std::string_literals;
  const std::vector<Case> cases = {
      {"several messages in one write",
       {"{\"a\":1}\0{\"b\":2}\0{\"c\":3}\0"s},
       {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}},
      {"one message split across writes",
       {"{\"method\":", "\"X.y\"", "}\0"s},
       {"{\"method\":\"X.y\"}"}},
      {"NUL first in a write", {"first", "\0second\0"s}, {"first", "second"}},
      {"message and part of the next", {"one\0tw"s, "o\0"s}, {"one", "two"}},
      {"empty frames are skipped", {"\0a\0\0\0b\0"s, "\0"s, "c\0"s}, {"a", "b", "c"}},
      {"a byte at a time", {"h", "i", "\0"s, "y", "o", "\0"s}, {"hi", "yo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wired w;
    w.StartCollecting();
    for (const std::string& chunk : c.writes) {
      ASSERT_TRUE(w.peer.WriteRaw(chunk));
      ASSERT_TRUE(w.WaitForReaderToTakeAll());  // The reader takes this chunk alone.
    }
    EXPECT_THAT(w.inbox.WaitFor(c.expected.size()), ElementsAreArray(c.expected));
    w.transport->Close();
    // WaitFor is content once enough messages are in. This second look, after Close, catches one
    // too many, such as an empty frame passed on as a message.
    EXPECT_THAT(w.inbox.Snapshot(), ElementsAreArray(c.expected));
  }
}

TEST(TransportFraming, CarriesMessagesLargerThanTheReadBufferIntact) {
  Wired w;
  w.StartCollecting();
  // Big ones between small ones: the buffer must grow, compact and shrink
  // without losing or reordering a byte.
  const std::vector<std::string> sent = {"small", Pattern(3 * 1024 * 1024 + 17, 1), "tiny",
                                         Pattern(1500 * 1024, 2), "last"};
  std::thread writer([&] {
    for (const std::string& m : sent) ASSERT_TRUE(w.peer.WriteMessage(m));
  });
  std::vector<std::string> got = w.inbox.WaitFor(sent.size(), 10s);
  writer.join();
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    // Sizes are compared first, and the contents with a plain ==, so that a failure prints two
    // numbers and an index instead of megabytes of pattern.
    EXPECT_EQ(got[i].size(), sent[i].size()) << "message " << i;
    EXPECT_TRUE(got[i] == sent[i]) << "message " << i << " differs";
  }
}

TEST(TransportFraming, EndOfPipeDropsAnUnterminatedTailAndReportsCloseOnce) {
  Wired w;
  w.StartCollecting();
  ::testing::internal::CaptureStderr();
  using namespace std::string_literals;
  // The string literal suffix keeps the inner NUL; a plain C string would end at "whole". The 4
  // bytes of "half" have no NUL after them and are the tail that the log line counts.
  ASSERT_TRUE(w.peer.WriteRaw("whole\0half"s));
  w.peer.CloseAll();
  // The captured log is read only after the close report, so the reader has to write its line
  // about the tail before it calls the close callback.
  w.WaitForClose();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w.closed_calls, 1);
  EXPECT_THAT(w.inbox.Snapshot(), ElementsAreArray({"whole"}));
  EXPECT_THAT(log, HasSubstr("4 bytes of an unterminated message"));
  // The reader has already reported the end of the pipe, so an explicit Close after it must not
  // report a second time.
  w.transport->Close();
  EXPECT_EQ(w.closed_calls, 1);
}

// What the reader got of a message over the bound.
std::string CutNote(const OversizedMessage& cut) {
  return "[cut " + std::to_string(cut.total_bytes) + "]";
}

// Messages up to the limit arrive whole; a longer one arrives as an OversizedMessage with its
// first bytes, its last bytes and its full size. With the small limits a 1050-byte message keeps
// bytes 0 to 599 as head and 950 to 1049 as tail. That tail begins below the limit of 1000, so
// part of it is taken from bytes that came before the message was known to be too long.
TEST(TransportLimits, AMessageOverTheLimitIsCutToItsEndsAndReadingGoesOn) {
  using namespace std::string_literals;
  constexpr size_t kLarge = 300 * 1024;  // Past the first read buffer, so it must grow.
  struct Case {
    const char* name;
    TransportLimits limits;
    std::vector<size_t> sizes;  // Sent back to back in one write, between "before" and "after".
    bool terminated;            // Whether the last one's NUL (and "after") is sent.
  };
  const TransportLimits small{1000, 10s, 600, 100};
  const TransportLimits large{kLarge, 10s, 100 * 1024, 4096};
  const Case cases[] = {
      {"small, at the limit", small, {1000}, true},
      {"small, one byte over, whole in one read", small, {1001}, true},
      {"small, over by less than a tail", small, {1050}, true},
      {"a head that the limit caps", TransportLimits{1000, 10s, 5000, 100}, {3000}, true},
      {"large, at the limit", large, {kLarge}, true},
      {"large, one byte over", large, {kLarge + 1}, true},
      {"large, several times the limit, between others", large, {10, 5 * kLarge, 20, kLarge + 9},
       true},
      {"large, over and its end never comes", large, {kLarge + 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wired w(PipeKind::kPipes, c.limits);
    std::vector<OversizedMessage> cuts;
    ASSERT_TRUE(w.transport->Start([&](std::string m) { w.inbox.Add(std::move(m)); },
                                   [&] { ++w.closed_calls; },
                                   [&](OversizedMessage cut) {
                                     // The note is made before the cut is moved from, and the cut
                                     // is stored before the note goes into the inbox. The test
                                     // thread may read cuts once it has seen the note.
                                     std::string note = CutNote(cut);
                                     cuts.push_back(std::move(cut));
                                     w.inbox.Add(std::move(note));  // After: it publishes cuts.
                                   }));
    std::vector<std::string> sent;
    std::vector<std::string> expected = {"before"};
    std::string bytes = "before\0"s;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      sent.push_back(Pattern(c.sizes[i], static_cast<char>(i)));
      bytes += sent.back();
      // In the unterminated case the last message gets no NUL and adds nothing to expected: the
      // reader cannot report a cut before it knows where the message ends.
      if (c.terminated || i + 1 < c.sizes.size()) {
        bytes += '\0';
        expected.push_back(c.sizes[i] > c.limits.max_message_bytes
                               ? "[cut " + std::to_string(c.sizes[i]) + "]"
                               : sent.back());
      }
    }
    if (c.terminated) {
      bytes += "after\0"s;
      expected.push_back("after");
    }
    ::testing::internal::CaptureStderr();
    std::thread writer([&] { ASSERT_TRUE(w.peer.WriteRaw(bytes)); });
    std::vector<std::string> got = w.inbox.WaitFor(expected.size());
    writer.join();
    EXPECT_TRUE(got == expected) << "got " << got.size() << " items, expected "
                                 << expected.size();
    // Each cut keeps the message's first bytes, up to the limit, and its last ones after them.
    const size_t head = std::min(c.limits.oversized_head_bytes, c.limits.max_message_bytes);
    size_t next_cut = 0;
    for (const std::string& message : sent) {
      // Cuts come in the order the long messages were sent, so one running index pairs them up.
      // The bound on next_cut keeps a missing cut, already reported by the comparison of got and
      // expected, from reading past the vector.
      if (message.size() <= c.limits.max_message_bytes || next_cut >= cuts.size()) continue;
      const OversizedMessage& cut = cuts[next_cut++];
      const size_t tail = std::min(c.limits.oversized_tail_bytes, message.size() - head);
      EXPECT_TRUE(cut.head == message.substr(0, head)) << "head of " << message.size();
      EXPECT_TRUE(cut.tail == message.substr(message.size() - tail)) << "tail of "
                                                                     << message.size();
    }
    EXPECT_EQ(w.closed_calls, 0);
    // A cut ends neither direction: the same connection must still carry a message to the peer,
    // even while an unfinished message is being skipped.
    EXPECT_TRUE(w.transport->Send("still open"));
    EXPECT_EQ(w.peer.ReadMessage(), "still open");
    // At the end of the pipe, a message that never ended is said, and dropped.
    w.peer.CloseAll();
    EXPECT_TRUE(w.WaitForClose());
    std::string log = ::testing::internal::GetCapturedStderr();
    if (c.terminated) {
      EXPECT_EQ(log, "");
    } else {
      // The count is the whole size of the message, 307201 bytes here, and not just the head and
      // tail that were kept of it.
      EXPECT_THAT(log, HasSubstr(": devtools: dropped " + std::to_string(c.sizes.back()) +
                                 " bytes of an unterminated message at end of pipe"));
    }
    EXPECT_EQ(w.closed_calls, 1);
  }
}

TEST(TransportLimits, MemoryStaysBoundedWhateverTheEngineSends) {
  Wired w;  // The shell's own limits.
  // A default-constructed copy of the limits Wired uses, so the expectations follow the defaults
  // when these change.
  const TransportLimits limits;
  std::vector<OversizedMessage> cuts;
  ASSERT_TRUE(w.transport->Start([&](std::string m) { w.inbox.Add(std::move(m)); }, [] {},
                                 [&](OversizedMessage cut) {
                                   std::string note = CutNote(cut);
                                   cuts.push_back(std::move(cut));
                                   w.inbox.Add(std::move(note));
                                 }));
  // The message is 104857600 bytes long. Its first five and last three bytes differ from the
  // filler, so a head or tail taken from the wrong place is noticed.
  constexpr size_t kHuge = 100u << 20;
  std::string huge(kHuge, 'x');
  huge.replace(0, 5, "start");
  huge.replace(kHuge - 3, 3, "end");
  using namespace std::string_literals;
  std::thread writer([&] { ASSERT_TRUE(w.peer.WriteRaw(huge + "\0next\0"s)); });
  std::vector<std::string> got = w.inbox.WaitFor(2, 20s);
  writer.join();
  EXPECT_THAT(got, ElementsAreArray({"[cut " + std::to_string(kHuge) + "]", "next"s}));
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].head.size(), limits.oversized_head_bytes);
  EXPECT_EQ(cuts[0].head.substr(0, 5), "start");
  EXPECT_EQ(cuts[0].tail.size(), limits.oversized_tail_bytes);
  EXPECT_EQ(cuts[0].tail.substr(cuts[0].tail.size() - 3), "end");
  // The peak may pass the message limit by 64 KiB at most, however long the message is. A buffer
  // that grew with the message would reach 100 MiB here.
  EXPECT_LE(w.transport->peak_buffer_bytes(), limits.max_message_bytes + 64 * 1024);
}

class TransportSend : public ::testing::TestWithParam<PipeKind> {};

// The deadline covers the whole message, not each partial write. In the trickle case bytes keep
// moving: at 4096 a turn, 1 MiB takes 256 turns with a 20 ms sleep in each, over 5 s in all, so a
// deadline renewed by progress would not expire after 300 ms.
TEST_P(TransportSend, AnEngineThatStopsReadingFailsTheSendAtTheDeadlineAndCloses) {
  constexpr auto kDeadline = 300ms;
  struct Case {
    const char* name;
    bool trickle;  // The peer takes a little now and then, far too slowly for the message.
  };
  for (const Case& c : {Case{"never reads", false}, Case{"reads a trickle", true}}) {
    SCOPED_TRACE(c.name);
    // Only the size limit and the deadline are set, and the head and tail sizes keep their
    // defaults. The 16 MiB limit is well above the 1 MiB message, so size plays no part in the
    // failure.
    Wired w(GetParam(), TransportLimits{16u << 20, kDeadline});
    w.StartCollecting();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      while (c.trickle && !stop) {
        w.peer.Drain(4096, 20ms);
        std::this_thread::sleep_for(20ms);
      }
    });
    ::testing::internal::CaptureStderr();
    const std::string big(1 << 20, 'x');  // Far more than a pipe or socket buffer holds.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(w.transport->Send(big));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(w.WaitForClose());
    // Part of the big message may already be in the pipe, and a further one would be read as its
    // continuation. That is why a missed deadline closes the connection instead of failing that
    // one Send.
    EXPECT_FALSE(w.transport->Send("after the deadline"));
    std::string log = ::testing::internal::GetCapturedStderr();
    stop = true;
    reader.join();
    EXPECT_GE(waited, kDeadline);
    EXPECT_LT(waited, 5s);
    EXPECT_THAT(log, HasSubstr(": devtools: the engine stopped reading: a message could not be "
                               "written within 300 ms; closing the connection"));
    w.transport->Close();
    EXPECT_EQ(w.closed_calls, 1);
  }
}

TEST_P(TransportSend, AppendsExactlyOneNulToEachMessage) {
  Wired w(GetParam());
  EXPECT_TRUE(w.transport->Send("{\"id\":1}"));
  EXPECT_TRUE(w.transport->Send(""));
  EXPECT_TRUE(w.transport->Send("x"));
  w.transport->Close();
  using namespace std::string_literals;
  // An empty message is a lone NUL, hence the two in a row. The total is 8 + 1 bytes, then 1, then
  // 1 + 1, which makes 12.
  EXPECT_EQ(w.peer.ReadToEof(), "{\"id\":1}\0\0x\0"s);
}

TEST_P(TransportSend, ConcurrentSendsNeverInterleave) {
  Wired w(GetParam());
  constexpr int kThreads = 8;
  constexpr int kPerThread = 150;
  // Some messages exceed the pipe's buffer, so writes come back partial.
  const size_t sizes[] = {10, 300, 5000, 100000};

  std::vector<std::string> received;
  // The peer has to read while the senders run: together they send far more than the pipe holds,
  // and without a reader they would block until the deadline.
  std::thread reader([&] {
    while (std::optional<std::string> m = w.peer.ReadMessage(10s)) received.push_back(*m);
  });
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::string m = std::to_string(t) + ":" + std::to_string(i) + ":";
        // The filler letter names the sender and the size follows from both numbers, so the checks
        // below can work out what each message must hold. Thread 2's message 3 is "2:3:" and then
        // sizes[5 % 4], which is 300 times 'c'.
        m.append(sizes[(t + i) % 4], static_cast<char>('a' + t));
        if (!w.transport->Send(m)) ++failures;
      }
    });
  }
  for (std::thread& s : senders) s.join();
  w.transport->Close();  // The peer's read then ends at EOF.
  reader.join();

  EXPECT_EQ(failures, 0);
  ASSERT_EQ(received.size(), size_t{kThreads * kPerThread});
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : received) {
    int t = 0, i = 0, body = 0;
    // %n stores how many characters the prefix took and does not count as a conversion, so a full
    // match returns 2. For "7:12:" body becomes 5, where the filler starts.
    ASSERT_EQ(std::sscanf(m.c_str(), "%d:%d:%n", &t, &i, &body), 2) << m.substr(0, 40);
    ASSERT_TRUE(t >= 0 && t < kThreads);
    // Order is promised within a thread only: its numbers must come as 0, 1, 2 and so on, while
    // messages of different threads may mix freely.
    EXPECT_EQ(i, next[t]++) << "thread " << t << " out of order";
    EXPECT_EQ(m.size() - body, sizes[(t + i) % 4]);
    EXPECT_EQ(m.find_first_not_of(static_cast<char>('a' + t), body), std::string::npos)
        << "bytes of another message inside thread " << t << "'s message " << i;
  }
}

TEST_P(TransportSend, FailsOnceThePeerIsGoneWithoutRaisingSigpipe) {
  // With the default disposition a stray SIGPIPE would end the test binary.
  struct sigaction old_action {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &default_action, &old_action);

  Wired w(GetParam());
  w.peer.CloseAll();
  EXPECT_FALSE(w.transport->Send("nobody reads this"));
  EXPECT_FALSE(w.transport->Send("nor this"));
  sigset_t pending;
  sigemptyset(&pending);
  // A SIGPIPE that was blocked during the write and left pending would strike later, when
  // unblocked. Send must therefore leave none behind as well as survive the write.
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));

  sigaction(SIGPIPE, &old_action, nullptr);
}

INSTANTIATE_TEST_SUITE_P(PipesAndSockets, TransportSend,
                         ::testing::Values(PipeKind::kPipes, PipeKind::kSocketPair),
                         [](const auto& info) {
                           return info.param == PipeKind::kPipes ? "Pipes" : "SocketPair";
                         });

TEST(TransportClose, ReturnsPromptlyWhileThePeerIsSilent) {
  Wired w;
  w.StartCollecting();
  std::this_thread::sleep_for(10ms);  // The reader is parked in poll().
  auto start = std::chrono::steady_clock::now();
  w.transport->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(w.closed_calls, 1);
  EXPECT_FALSE(w.transport->Send("after close"));
  // The destructor runs on a transport that is already closed and must not report the close again.
  w.transport.reset();
  EXPECT_EQ(w.closed_calls, 1);
}

// Start is not called, so Close has to wake the blocked sender without help from a reader thread.
TEST(TransportClose, WakesASenderBlockedOnAPeerThatDoesNotRead) {
  Wired w;
  std::atomic<bool> sender_done{false};
  std::atomic<int> sent{0};
  // A plain bool is enough, as this thread reads it only after joining the sender.
  bool last_result = true;
  std::thread sender([&] {
    const std::string big(64 * 1024, 'x');
    while ((last_result = w.transport->Send(big))) ++sent;
    sender_done = true;
  });
  // Once the pipe is full the sender cannot make progress.
  ASSERT_TRUE(WaitUntil([&] {
    // Here peer_read is the far end of the pipe that Send fills. Unread bytes reaching the pipe's
    // capacity mean that there is no room left for the rest of the message.
    return UnreadBytes(w.ends.peer_read) >= fcntl(w.ends.peer_read, F_GETPIPE_SZ);
  }));
  ASSERT_FALSE(sender_done);
  auto start = std::chrono::steady_clock::now();
  w.transport->Close();
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(last_result);
}

TEST(TransportClose, DeliversNothingAfterCloseReturns) {
  Wired w;
  std::atomic<int> delivered{0};
  std::atomic<bool> foreign_thread{false};
  std::thread::id reader_id;
  ASSERT_TRUE(w.transport->Start(
      [&](std::string) {
        // The first delivery records the thread and later ones are compared with it. The test
        // thread reads reader_id only after the reset below has joined the reader, so it needs no
        // lock.
        if (delivered++ == 0)
          reader_id = std::this_thread::get_id();
        else if (reader_id != std::this_thread::get_id())
          foreign_thread = true;
      },
      [] {}));
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    while (!stop && w.peer.WriteMessage("{\"method\":\"Tick\"}")) {
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return delivered >= 100; }));
  w.transport->Close();
  // Taken as soon as Close returns. If the count is the same after the join, no delivery was still
  // under way when Close came back.
  int at_close = delivered;
  w.transport.reset();  // Joins the reader: whatever it still had to deliver is in.
  EXPECT_EQ(delivered, at_close);
  EXPECT_FALSE(foreign_thread);
  EXPECT_NE(reader_id, std::this_thread::get_id());
  stop = true;
  flood.join();  // Our read end is closed, so a blocked write fails with EPIPE.
}

// A callback may call Close on the reader thread itself, which cannot join itself; the join is
// left to the reset. All three messages go out in one write, so "never" can already be in the
// buffer when "stop" is handled and still must not be delivered.
TEST(TransportClose, FromTheReaderThreadStopsAfterTheCurrentMessage) {
  Wired w;
  std::vector<std::string> got;
  std::atomic<int> closed_calls{0};
  ASSERT_TRUE(w.transport->Start(
      [&](std::string m) {
        got.push_back(m);
        if (m == "stop") w.transport->Close();
      },
      [&] { ++closed_calls; }));
  using namespace std::string_literals;
  ASSERT_TRUE(w.peer.WriteRaw("one\0stop\0never\0"s));
  WaitUntil([&] { return closed_calls > 0; });
  EXPECT_EQ(closed_calls, 1);
  w.transport.reset();  // Joins the reader from this thread.
  // The vector has no lock and is read only after the reader has been joined.
  EXPECT_THAT(got, ElementsAreArray({"one", "stop"}));
}

TEST(TransportClose, StartAfterCloseIsRefused) {
  Wired w;
  w.transport->Close();
  EXPECT_FALSE(w.transport->Start([](std::string) {}, [] {}));
}

}  // namespace
}  // namespace cefrt::devtools
