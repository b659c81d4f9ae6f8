/*
 * Drives a Transport over real pipes or sockets against a fake peer that plays the engine. Wired
 * joins the two: bytes the peer writes are split into CBOR frames on the transport's reader thread
 * and land in an inbox, while Send writes straight to the peer. Messages over the size limit come
 * back as a head and a tail through a third callback. The tests cover framing, limits, sending
 * under pressure and closing. Results that the reader thread writes into plain variables may be
 * read only after the inbox has handed them over or the reader has been joined.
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
using cefrt::testing::WaitUntil;
using ::testing::ElementsAreArray;
using testing::FakePeer;
using testing::Frame;
using ::testing::HasSubstr;
using testing::Inbox;
using testing::MakePipeEnds;
using testing::PipeEnds;
using testing::PipeKind;

// Bytes written to |fd|'s pipe that its reader has not taken yet.
int UnreadBytes(int fd) {
  // A failed ioctl gives -1 and not 0, so that WaitForReaderToTakeAll does not take it for an
  // empty pipe.
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 ? unread : -1;
}

// A Transport and the fake peer at the other end of its pipe.
struct Wired {
  // The transport and the peer are built from |ends|, so |ends| has to stay declared before them:
  // members are initialised in the order of declaration, whatever order is written here.
  explicit Wired(PipeKind kind = PipeKind::kPipes, TransportLimits limits = TransportLimits())
      : ends(MakePipeEnds(kind)),
        transport(std::make_unique<Transport>(ends.ours_read, ends.ours_write, limits)),
        peer(ends.peer_read, ends.peer_write) {}

  bool WaitForClose() {
    // Waits for at least one call. That there was no second one is for the test to check on
    // closed_calls.
    return WaitUntil([this] { return closed_calls > 0; });
  }

  // Until the reader has taken every byte written to it so far.
  bool WaitForReaderToTakeAll() {
    return WaitUntil([this] { return UnreadBytes(ends.ours_read) == 0; });
  }

  void StartCollecting() {
    // ASSERT in a helper returns from the helper only: if Start fails, the test is marked as
    // failed but goes on.
    ASSERT_TRUE(transport->Start([this](std::string m) { inbox.Add(std::move(m)); },
                                 [this] { ++closed_calls; }));
  }

  PipeEnds ends;
  std::unique_ptr<Transport> transport;
  FakePeer peer;
  Inbox inbox;
  // Raised on the reader thread and read by the test's thread, hence atomic.
  std::atomic<int> closed_calls{0};
};

std::string Pattern(size_t size, char seed) {
  std::string s(size, ' ');
  // Gives printable characters from '!' to 'z'. As 7 and 90 have no common factor, the pattern
  // repeats only after 90 bytes, so a chunk lost, doubled or moved shows up unless the shift is a
  // multiple of 90. With seed 1 it starts at '!' + 1, then '!' + 8.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('!' + (seed + i * 7) % 90);
  return s;
}

// |bytes| in parts, cut at the offsets |cuts|: one part per write.
std::vector<std::string> Split(const std::string& bytes, std::vector<size_t> cuts) {
  // The cuts must be in ascending order, and n of them give n + 1 parts. Frame("method") has 13
  // bytes, 7 of envelope and 6 of body: cuts at 2 and 5 give parts of 2, 3 and 8 bytes, both cuts
  // inside the envelope.
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t cut : cuts) {
    parts.push_back(bytes.substr(from, cut - from));
    from = cut;
  }
  parts.push_back(bytes.substr(from));
  return parts;
}

TEST(TransportFraming, SplitsTheByteStreamIntoMessages) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // Written separately, with a pause between.
    std::vector<std::string> expected;
  };
  using namespace std::string_literals;
  // The literals below are broken up after the length bytes because a hex escape takes every hex
  // digit that follows: "\x43abc" would be one escape. The s suffix keeps the zero bytes, at which
  // a plain C string would end.
  const std::string two = Frame("one") + Frame("two");
  // A frame's length in one byte, two and eight: the engine writes four, CBOR allows them all.
  const std::string short_lengths =
      "\xd8\x18\x43"
      "abc"s +
      "\xd8\x18\x59\x00\x02"
      "de"s +
      "\xd8\x18\x5b\x00\x00\x00\x00\x00\x00\x00\x01"
      "f"s;
  // The expected messages include their envelopes: the transport finds the borders by the length
  // but hands the frame on whole. In the last case the cut at 4 falls behind the first letter of
  // "abc", whose envelope is only 3 bytes.
  const std::vector<Case> cases = {
      {"several messages in one write",
       {Frame("{a}") + Frame("{b}") + Frame("\0c\0"s)},
       {Frame("{a}"), Frame("{b}"), Frame("\0c\0"s)}},
      {"a frame split inside its length", Split(Frame("method"), {2, 5}), {Frame("method")}},
      {"a frame split inside its body", Split(Frame("method"), {9}), {Frame("method")}},
      {"message and part of the next", Split(two, {9}), {Frame("one"), Frame("two")}},
      {"empty frames are skipped",
       {Frame("") + Frame("a") + Frame("") + Frame(""), Frame(""), Frame("c")},
       {Frame("a"), Frame("c")}},
      {"a byte at a time",
       Split(two, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
       {Frame("one"), Frame("two")}},
      {"lengths of other sizes",
       Split(short_lengths, {4}),
       {"\xd8\x18\x43"
        "abc"s,
        "\xd8\x18\x59\x00\x02"
        "de"s,
        "\xd8\x18\x5b\x00\x00\x00\x00\x00\x00\x00\x01"
        "f"s}},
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
    // Looks again after Close, since WaitFor returns as soon as enough messages are in: one too
    // many, such as an empty frame delivered after all, is caught here.
    EXPECT_THAT(w.inbox.Snapshot(), ElementsAreArray(c.expected));
  }
}

TEST(TransportFraming, CarriesMessagesLargerThanTheReadBufferIntact) {
  Wired w;
  w.StartCollecting();
  // Big ones between small ones: the buffer must grow, compact and shrink
  // without losing or reordering a byte.
  const std::vector<std::string> sent = {Frame("small"), Frame(Pattern(3 * 1024 * 1024 + 17, 1)),
                                         Frame("tiny"), Frame(Pattern(1500 * 1024, 2)),
                                         Frame("last")};
  // The big messages exceed what a pipe holds, so WriteRaw can finish only as the reader takes the
  // bytes.
  std::thread writer([&] {
    for (const std::string& m : sent) ASSERT_TRUE(w.peer.WriteRaw(m));
  });
  std::vector<std::string> got = w.inbox.WaitFor(sent.size(), 10s);
  writer.join();
  // Stops the test here if messages are missing, as the loop below indexes |got| by the number
  // sent.
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(got[i].size(), sent[i].size()) << "message " << i;
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(got[i] == sent[i]) << "message " << i << " differs";
  }
}

TEST(TransportFraming, EndOfPipeDropsAnUnfinishedTailAndReportsCloseOnce) {
  Wired w;
  w.StartCollecting();
  ::testing::internal::CaptureStderr();
  // Frame("half") has 11 bytes, 7 of envelope and 4 of body. Nine of them are sent, which is the
  // number the log line must name.
  ASSERT_TRUE(w.peer.WriteRaw(Frame("whole") + Frame("half").substr(0, 9)));
  w.peer.CloseAll();
  w.WaitForClose();
  // Read only after the close was reported, so the transport has to log the dropped bytes before
  // it calls back.
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w.closed_calls, 1);
  EXPECT_THAT(w.inbox.Snapshot(), ElementsAreArray({Frame("whole")}));
  EXPECT_THAT(log, HasSubstr("9 bytes of an unfinished message"));
  // The connection has already ended by itself. A later Close must not report it a second time.
  w.transport->Close();
  EXPECT_EQ(w.closed_calls, 1);
}

TEST(TransportFraming, BytesThatAreNoFrameCloseTheConnection) {
  using namespace std::string_literals;
  // Where the next message starts is unknown after them: nothing more is read.
  const std::string cases[] = {"{\"id\":1}\0"s, "\xd8\x19\x5a\0\0\0\0"s, "\xd8\x18\x60\0\0\0\0"s,
                               "\xbf\xff"s};
  // In turn: plain JSON ended by a zero byte, a tag other than 24, the right tag on a text string
  // instead of a byte string, and a bare map without an envelope.
  for (const std::string& bad : cases) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    Wired w;
    w.StartCollecting();
    ::testing::internal::CaptureStderr();
    // The good frame behind the bad bytes must not arrive: a reader that searched for the next
    // envelope would deliver it.
    ASSERT_TRUE(w.peer.WriteRaw(Frame("before") + bad + Frame("after")));
    EXPECT_TRUE(w.WaitForClose());
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(w.inbox.Snapshot(), ElementsAreArray({Frame("before")}));
    EXPECT_THAT(log, HasSubstr("devtools: the engine wrote a message that is not framed as CBOR"));
    // The sending side goes down with the reading side.
    EXPECT_FALSE(w.transport->Send(Frame("x")));
  }
}

// What the reader got of a message over the bound.
std::string CutNote(const OversizedMessage& cut) {
  // Cuts go into the same inbox as whole messages, as a short text, so one comparison covers the
  // order of both.
  return "[cut " + std::to_string(cut.total_bytes) + "]";
}

TEST(TransportLimits, AMessageOverTheLimitIsCutToItsEndsAndReadingGoesOn) {
  using namespace std::string_literals;
  // This is 307200 bytes; the sizes in the table are given relative to it.
  constexpr size_t kLarge = 300 * 1024;  // Past the first read buffer, so it must grow.
  struct Case {
    const char* name;
    TransportLimits limits;
    std::vector<size_t> sizes;  // Sent back to back in one write, between "before" and "after".
    bool terminated;            // Whether the last one's end (and "after") is sent.
  };
  // Sizes count the whole frame, its 7 bytes of envelope included.
  const TransportLimits small{1000, 10s, 600, 100};
  const TransportLimits large{kLarge, 10s, 100 * 1024, 4096};
  const Case cases[] = {
      {"small, at the limit", small, {1000}, true},
      {"small, one byte over, whole in one read", small, {1001}, true},
      {"small, over by less than a tail", small, {1050}, true},
      {"a head that the limit caps", TransportLimits{1000, 10s, 5000, 100}, {3000}, true},
      {"large, at the limit", large, {kLarge}, true},
      {"large, one byte over", large, {kLarge + 1}, true},
      {"large, several times the limit, between others",
       large,
       {10, 5 * kLarge, 20, kLarge + 9},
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
                                     // The note is made first because the next line moves |cut|
                                     // away.
                                     std::string note = CutNote(cut);
                                     cuts.push_back(std::move(cut));
                                     w.inbox.Add(std::move(note));  // After: it publishes cuts.
                                   }));
    std::vector<std::string> sent;
    std::vector<std::string> expected = {Frame("before")};
    std::string bytes = Frame("before");
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      // The envelope takes 7 bytes, so the frame has exactly the size in the table. The index as
      // seed gives each message different content, and a mix-up would show.
      sent.push_back(Frame(Pattern(c.sizes[i] - 7, static_cast<char>(i))));
      // Only the last message can be left without its end.
      if (c.terminated || i + 1 < c.sizes.size()) {
        bytes += sent.back();
        // A message of exactly the limit is still delivered whole; cutting starts one byte above
        // it.
        expected.push_back(c.sizes[i] > c.limits.max_message_bytes
                               ? "[cut " + std::to_string(c.sizes[i]) + "]"
                               : sent.back());
      } else {
        // All but the final byte. Nothing is expected for this message, not even a cut: a cut is
        // handed over only once the end has come.
        bytes += sent.back().substr(0, sent.back().size() - 1);
      }
    }
    if (c.terminated) {
      bytes += Frame("after");
      expected.push_back(Frame("after"));
    }
    ::testing::internal::CaptureStderr();
    std::thread writer([&] { ASSERT_TRUE(w.peer.WriteRaw(bytes)); });
    std::vector<std::string> got = w.inbox.WaitFor(expected.size());
    writer.join();
    EXPECT_TRUE(got == expected) << "got " << got.size() << " items, expected " << expected.size();
    // Each cut keeps the message's first bytes, up to the limit, and its last ones after them.
    const size_t head = std::min(c.limits.oversized_head_bytes, c.limits.max_message_bytes);
    size_t next_cut = 0;
    for (const std::string& message : sent) {
      // |cuts| holds only the messages over the limit, so it has an index of its own. The bound
      // check avoids reading past its end when a cut is missing.
      if (message.size() <= c.limits.max_message_bytes || next_cut >= cuts.size()) continue;
      const OversizedMessage& cut = cuts[next_cut++];
      // The tail never reaches back into the head. For 1001 bytes with a head of 600 there are 401
      // left, so the full 100 are kept.
      const size_t tail = std::min(c.limits.oversized_tail_bytes, message.size() - head);
      EXPECT_TRUE(cut.head == message.substr(0, head)) << "head of " << message.size();
      EXPECT_TRUE(cut.tail == message.substr(message.size() - tail))
          << "tail of " << message.size();
    }
    // A message that is too large is no reason to close: both directions still work, even while
    // the end of one is outstanding.
    EXPECT_EQ(w.closed_calls, 0);
    EXPECT_TRUE(w.transport->Send(Frame("still open")));
    EXPECT_EQ(w.peer.ReadMessage(), Frame("still open"));
    // At the end of the pipe, a message that never ended is said, and dropped.
    w.peer.CloseAll();
    EXPECT_TRUE(w.WaitForClose());
    std::string log = ::testing::internal::GetCapturedStderr();
    if (c.terminated) {
      // Cutting a message is not logged, and neither is a pipe that ends between two messages.
      EXPECT_EQ(log, "");
    } else {
      // One byte was held back, so the count is the size less one. It names all the bytes that
      // came, including those beyond the limit.
      EXPECT_THAT(log, HasSubstr(": devtools: dropped " + std::to_string(c.sizes.back() - 1) +
                                 " bytes of an unfinished message at end of pipe"));
    }
    EXPECT_EQ(w.closed_calls, 1);
  }
}

TEST(TransportLimits, MemoryStaysBoundedWhateverTheEngineSends) {
  Wired w;  // The shell's own limits.
  // Default limits, the same that |w| was built with, to compare against below.
  const TransportLimits limits;
  std::vector<OversizedMessage> cuts;
  ASSERT_TRUE(w.transport->Start([&](std::string m) { w.inbox.Add(std::move(m)); }, [] {},
                                 [&](OversizedMessage cut) {
                                   std::string note = CutNote(cut);
                                   cuts.push_back(std::move(cut));
                                   w.inbox.Add(std::move(note));
                                 }));
  constexpr size_t kHuge = 100u << 20;
  // Seven bytes less, so that the frame with its envelope is exactly kHuge and the note can name
  // that number.
  std::string huge(kHuge - 7, 'x');
  // Marks both ends by overwriting, which leaves the size as it is.
  huge.replace(0, 5, "start");
  huge.replace(huge.size() - 3, 3, "end");
  std::thread writer([&] { ASSERT_TRUE(w.peer.WriteRaw(Frame(huge) + Frame("next"))); });
  std::vector<std::string> got = w.inbox.WaitFor(2, 20s);
  writer.join();
  EXPECT_THAT(got, ElementsAreArray({"[cut " + std::to_string(kHuge) + "]", Frame("next")}));
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].head.size(), limits.oversized_head_bytes);
  // The head starts with the 7 bytes of the envelope, the marker comes after them.
  EXPECT_EQ(cuts[0].head.substr(7, 5), "start");
  EXPECT_EQ(cuts[0].tail.size(), limits.oversized_tail_bytes);
  EXPECT_EQ(cuts[0].tail.substr(cuts[0].tail.size() - 3), "end");
  // The peak may pass the message limit by 64 KiB at most, however far above the limit the message
  // is.
  EXPECT_LE(w.transport->peak_buffer_bytes(), limits.max_message_bytes + 64 * 1024);
}

// The parameter is the kind of channel: every TEST_P below runs once over pipes and once over a
// socket pair.
class TransportSend : public ::testing::TestWithParam<PipeKind> {};

TEST_P(TransportSend, AnEngineThatStopsReadingFailsTheSendAtTheDeadlineAndCloses) {
  constexpr auto kDeadline = 300ms;
  struct Case {
    const char* name;
    bool trickle;  // The peer takes a little now and then, far too slowly for the message.
  };
  // In the second case bytes do get through, which must not extend the deadline: it holds for the
  // whole message, not for each write.
  for (const Case& c : {Case{"never reads", false}, Case{"reads a trickle", true}}) {
    SCOPED_TRACE(c.name);
    // The message limit of 16 MiB is well above the 1 MiB sent here, so only the deadline can stop
    // the send. The cut sizes keep their defaults.
    Wired w(GetParam(), TransportLimits{16u << 20, kDeadline});
    w.StartCollecting();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      // Without the trickle the loop ends at once and nothing is read. With it, rounds of 4096
      // bytes at least 20 ms apart take about 60 KiB in 300 ms, far from the 1 MiB to be sent.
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
    // Part of the big message may already be in the pipe, and the engine would take anything
    // written after it for the rest of that message. So the connection can't be used again.
    EXPECT_FALSE(w.transport->Send(Frame("after the deadline")));
    std::string log = ::testing::internal::GetCapturedStderr();
    // Must come before the join, or the trickling loop would never end.
    stop = true;
    reader.join();
    // Checks that the send does not give up early: |start| was taken before the call.
    EXPECT_GE(waited, kDeadline);
    EXPECT_LT(waited, 5s);
    EXPECT_THAT(log, HasSubstr(": devtools: the engine stopped reading: a message could not be "
                               "written within 300 ms; closing the connection"));
    w.transport->Close();
    EXPECT_EQ(w.closed_calls, 1);
  }
}

// The transport is never started here: Send and Close work without a reader. The empty message
// succeeds but puts nothing on the wire.
TEST_P(TransportSend, WritesEachMessageAsItIsWithNothingBetween) {
  Wired w(GetParam());
  EXPECT_TRUE(w.transport->Send(Frame("{id}")));
  EXPECT_TRUE(w.transport->Send(""));
  EXPECT_TRUE(w.transport->Send(Frame("x")));
  // ReadToEof returns only when the writing end is closed, so this has to come first.
  w.transport->Close();
  EXPECT_EQ(w.peer.ReadToEof(), Frame("{id}") + Frame("x"));
}

TEST_P(TransportSend, ConcurrentSendsNeverInterleave) {
  Wired w(GetParam());
  constexpr int kThreads = 8;
  constexpr int kPerThread = 150;
  // Some messages exceed the pipe's buffer, so writes come back partial.
  const size_t sizes[] = {10, 300, 5000, 100000};

  std::vector<std::string> received;
  std::thread reader([&] {
    while (std::optional<std::string> m = w.peer.ReadMessage(10s)) received.push_back(*m);
  });
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // |t| is captured by value because the loop changes it while the threads run; the rest is
    // shared by reference.
    senders.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::string m = std::to_string(t) + ":" + std::to_string(i) + ":";
        // The letter tells the thread and the size follows from both numbers, so the receiver can
        // check each message without a list of what was sent. Each thread goes through all four
        // sizes.
        m.append(sizes[(t + i) % 4], static_cast<char>('a' + t));
        if (!w.transport->Send(Frame(m))) ++failures;
      }
    });
  }
  // The senders must be done before Close, which would make a send still in progress fail.
  for (std::thread& s : senders) s.join();
  w.transport->Close();  // The peer's read then ends at EOF.
  // |received| has no lock; it may be read only once this thread has ended.
  reader.join();

  EXPECT_EQ(failures, 0);
  ASSERT_EQ(received.size(), size_t{kThreads * kPerThread});
  std::vector<int> next(kThreads, 0);
  for (std::string m : received) {
    m.erase(0, 7);  // The frame.
    int t = 0, i = 0, body = 0;
    // %n stores how many characters were read so far and is not counted in the result, hence 2.
    // For "3:12:ddd..." t is 3, i is 12 and body is 5; the size is then sizes[15 % 4], which is
    // 100000.
    ASSERT_EQ(std::sscanf(m.c_str(), "%d:%d:%n", &t, &i, &body), 2) << m.substr(0, 40);
    ASSERT_TRUE(t >= 0 && t < kThreads);
    // Messages of different threads may come in any order, but those of one thread keep theirs.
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
  // The old action is saved here and put back at the end, since the disposition belongs to the
  // whole process and later tests share it.
  sigaction(SIGPIPE, &default_action, &old_action);

  Wired w(GetParam());
  w.peer.CloseAll();
  EXPECT_FALSE(w.transport->Send(Frame("nobody reads this")));
  EXPECT_FALSE(w.transport->Send(Frame("nor this")));
  sigset_t pending;
  sigemptyset(&pending);
  // A signal that was blocked during the write and not taken would still be waiting in this
  // thread; surviving the sends does not rule that out.
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));

  sigaction(SIGPIPE, &old_action, nullptr);
}

INSTANTIATE_TEST_SUITE_P(PipesAndSockets, TransportSend,
                         ::testing::Values(PipeKind::kPipes, PipeKind::kSocketPair),
                         [](const auto& info) {
                           // Becomes the end of the test's name, for which gtest allows only
                           // letters, digits and underscores and which must differ for each
                           // parameter.
                           return info.param == PipeKind::kPipes ? "Pipes" : "SocketPair";
                         });

TEST(TransportClose, ReturnsPromptlyWhileThePeerIsSilent) {
  Wired w;
  w.StartCollecting();
  std::this_thread::sleep_for(10ms);  // The reader is parked in poll().
  auto start = std::chrono::steady_clock::now();
  w.transport->Close();
  // No byte arrives to end the wait, so Close has to wake the reader itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  // Checked without waiting: by the time Close returns on this thread, the close callback has run.
  // Destroying the transport afterwards must not call it again.
  EXPECT_EQ(w.closed_calls, 1);
  EXPECT_FALSE(w.transport->Send(Frame("after close")));
  w.transport.reset();
  EXPECT_EQ(w.closed_calls, 1);
}

TEST(TransportClose, WakesASenderBlockedOnAPeerThatDoesNotRead) {
  Wired w;
  std::atomic<bool> sender_done{false};
  std::atomic<int> sent{0};
  // Not atomic: the sender writes it and this thread reads it only after the join.
  bool last_result = true;
  std::thread sender([&] {
    // With its envelope the message has 65543 bytes, 7 more than the 65536 a Linux pipe holds by
    // default, so even the first send can block.
    const std::string big = Frame(std::string(64 * 1024, 'x'));
    while ((last_result = w.transport->Send(big))) ++sent;
    sender_done = true;
  });
  // Once the pipe is full the sender cannot make progress.
  ASSERT_TRUE(WaitUntil(
      [&] { return UnreadBytes(w.ends.peer_read) >= fcntl(w.ends.peer_read, F_GETPIPE_SZ); }));
  // Makes sure the sender is really stuck in Send and has not failed already, or Close would have
  // nothing to wake.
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
  // Written by the first delivery and compared by later ones on the same thread; this thread reads
  // it only after the reader was joined.
  std::thread::id reader_id;
  ASSERT_TRUE(w.transport->Start(
      [&](std::string) {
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
  // Waits until deliveries are in full flow, so that Close meets a reader that is busy and a pipe
  // with more to come.
  ASSERT_TRUE(WaitUntil([&] { return delivered >= 100; }));
  w.transport->Close();
  // Taken right after Close and compared once the reader is joined: a message delivered in between
  // would make the two differ.
  int at_close = delivered;
  w.transport.reset();  // Joins the reader: whatever it still had to deliver is in.
  EXPECT_EQ(delivered, at_close);
  EXPECT_FALSE(foreign_thread);
  EXPECT_NE(reader_id, std::this_thread::get_id());
  stop = true;
  flood.join();  // Our read end is closed, so a blocked write fails with EPIPE.
}

TEST(TransportClose, FromTheReaderThreadStopsAfterTheCurrentMessage) {
  Wired w;
  // Needs no lock: the reader fills it and this thread looks at it after the reader was joined by
  // the reset below.
  std::vector<std::string> got;
  std::atomic<int> closed_calls{0};
  ASSERT_TRUE(w.transport->Start(
      [&](std::string m) {
        got.push_back(m);
        // Runs on the reader thread, which can't join itself. Close therefore has to return
        // without waiting for the reader, and the loop ends once this callback is done.
        if (m == Frame("stop")) w.transport->Close();
      },
      [&] { ++closed_calls; }));
  using namespace std::string_literals;
  // Sent in one write, so "never" may already be in the reader's buffer when Close is called. It
  // must be dropped even so.
  ASSERT_TRUE(w.peer.WriteRaw(Frame("one") + Frame("stop") + Frame("never")));
  WaitUntil([&] { return closed_calls > 0; });
  EXPECT_EQ(closed_calls, 1);
  w.transport.reset();  // Joins the reader from this thread.
  EXPECT_THAT(got, ElementsAreArray({Frame("one"), Frame("stop")}));
}

TEST(TransportClose, StartAfterCloseIsRefused) {
  Wired w;
  w.transport->Close();
  // Close is final even for a transport that was never started: Start reports false and does not
  // open it again.
  EXPECT_FALSE(w.transport->Start([](std::string) {}, [] {}));
}

}  // namespace
}  // namespace cefrt::devtools
