#include "cef/common/complain.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Lines said at once from several threads (the UI, reader and signal threads do this) come
// out whole, each after the program's name.
TEST(Complain, LinesFromManyThreadsComeOutWholeAfterTheProgramName) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  auto line_of = [](int t, int i) {
    // Long enough that a line written in pieces would be cut by another thread's.
    return "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
           std::string(300, static_cast<char>('a' + t));
  };
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) cefrt::Complain(line_of(t, i));
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string out = testing::internal::GetCapturedStderr();

  const std::string prefix = std::string(cefrt::ProgramName()) + ": ";
  EXPECT_EQ(prefix, "common_tests: ");
  std::vector<int> next(kThreads, 0);
  size_t lines = 0;
  for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = out.substr(at, end - at);
    ++lines;
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line.substr(0, 60);
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "thread %d line %d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(i, next[t]++);
    EXPECT_EQ(line, prefix + line_of(t, i));
  }
  EXPECT_EQ(lines, size_t{kThreads * kPerThread});
  EXPECT_EQ(out.back(), '\n');
}

// Bytes from the engine or a page reach a terminal as text: controls and what is not UTF-8
// become '?', well-formed text stays.
TEST(Complain, AnExcerptKeepsUtf8TextAndMasksControlsAndStrayBytes) {
  struct Case {
    const char* what;
    std::string text;
    size_t max_bytes;
    std::string excerpt;
  };
  const Case cases[] = {
      {"plain text", "{\"id\":1}", 160, "{\"id\":1}"},
      {"C0 controls and DEL", "a\x1b[2Jb\x7f\n", 160, "a?[2Jb??"},
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x9a\x80", 160,
       "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x9a\x80"},
      {"a C1 control (CSI) as UTF-8",
       "a\xc2\x9b"
       "31mb",
       160, "a??31mb"},
      {"a Latin-1 byte", "caf\xe9!", 160, "caf?!"},
      {"an encoded surrogate", "\xed\xa0\x80x", 160, "???x"},
      {"a sequence cut short", "ab\xe2\x80", 160, "ab??"},
      {"cut to its bound", std::string(200, 'x'), 160, std::string(160, 'x') + "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cefrt::PrintableExcerpt(c.text, c.max_bytes), c.excerpt) << c.what;
  }
}

// Each kind of trouble is said once, whichever thread says it first.
TEST(Complain, OnceSaysTheFirstMessageOfEachKindOnly) {
  cefrt::ComplainOnce once;
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  std::atomic<int> said{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (const char* kind : {"Fetch", "Page", "Fetch", ""}) {
        if (once.Say(kind, std::string("failed: ") + kind)) ++said;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(once.Say("failed without a kind, again"));
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, 3);
  const std::string prefix = std::string(cefrt::ProgramName()) + ": failed: ";
  for (const char* kind : {"Fetch", "Page", ""}) {
    const std::string line = prefix + kind + "\n";
    EXPECT_EQ(out.find(line), out.rfind(line)) << kind;
    EXPECT_NE(out.find(line), std::string::npos) << kind;
  }
}

}  // namespace
