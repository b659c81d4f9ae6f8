/*
 * Checks what the CHECK, LOG and VLOG macros print, and when they end the process. Cases that
 * abort or whose output matters run as death tests, in a child process whose stderr is matched
 * against a pattern; cases that count evaluated operands run in the test process itself. Patterns
 * are put together from regex_dialect pieces, because GoogleTest's matcher differs between
 * platforms.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "cef/common/logging_settings.h"
#include "include/base/cef_logging.h"
#include "tests/common/regex_dialect.h"

namespace {

using regex_dialect::Digits;
using regex_dialect::PrefixChars;

// The values are explicit because a failed CHECK_EQ prints a scoped enum as its number: kOn
// against kOff gives "(2 vs. 1)".
enum class Mode { kOff = 1, kOn = 2 };

// The exact line cef_log writes, for a message logged at |line| of this file.
std::string LinePattern(const std::string& severity, int line, const std::string& message) {
  // Matches a line such as "[12:34:0102/030405.678901:FATAL:logging_test.cc(50)] text", with the
  // file's name but not its directory.
  return "^\\[" + Digits() + ":" + Digits() + ":" + Digits(4) + "/" + Digits(6) + "\\." +
         Digits(6) + ":" + severity + ":logging_test\\.cc\\(" + std::to_string(line) + "\\)\\] " +
         message + "\n$";
}

class LoggingTest : public testing::Test {
 protected:
  // A test may raise the level in the test process itself; left raised, it would hide messages
  // from later tests.
  void TearDown() override { cefrt::SetMinLogLevel(cef::logging::LOG_INFO); }
};

TEST_F(LoggingTest, FailedCheckEqOfEnumsPrintsExactFatalLineAndAborts) {
  const Mode a = Mode::kOn;
  const Mode b = Mode::kOff;
  // This must stay directly above the EXPECT_DEATH, whose line number it predicts.
  const int line = __LINE__ + 1;
  EXPECT_DEATH(CHECK_EQ(a, b), LinePattern("FATAL", line, "Check failed: a == b \\(2 vs\\. 1\\)"));
}

TEST_F(LoggingTest, FailedChecksDescribeThemselves) {
  const struct {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so the table can hold
    // statements that are run only inside a death test.
    void (*fail)();
    std::string message;  // A regex for the text after "] ".
  } cases[] = {
      {"CHECK", [] { CHECK(1 + 1 == 3) << "math " << 42; },
       "Check failed: 1 \\+ 1 == 3\\. math 42"},
      {"CHECK_NE",
       [] {
         int x = 7;
         CHECK_NE(x, 7);
       },
       "Check failed: x != 7 \\(7 vs\\. 7\\)"},
      {"CHECK_LT strings", [] { CHECK_LT(std::string("b"), "a") << "!"; },
       "Check failed: std::string\\(\"b\"\\) < \"a\" \\(b vs\\. a\\)!"},
      {"CHECK_GE mixed sign", [] { CHECK_GE(-1, 0u); }, "Check failed: -1 >= 0u \\(-1 vs\\. 0\\)"},
      {"CHECK_EQ nullptr",
       [] {
         int i = 0;
         CHECK_EQ(&i, nullptr);
       },
       "Check failed: &i == nullptr \\(" + regex_dialect::Pointer() + " vs\\. nullptr\\)"},
      {"LOG(FATAL)", [] { LOG(FATAL) << "boom"; }, "boom"},
      {"LOG(FATAL) below min level",
       [] {
         // This minimum lies above every severity, FATAL included, so the case shows that a fatal
         // message ignores the minimum.
         cefrt::SetMinLogLevel(cef::logging::LOG_NUM_SEVERITIES);
         LOG(FATAL) << "still shown";
       },
       "still shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.fail(),
                 ":FATAL:logging_test\\.cc\\(" + Digits() + "\\)\\] " + c.message + "\n$");
  }
}

// The engine layer removes its files there: the hook runs after the message, before the abort.
TEST_F(LoggingTest, TheFatalHookRunsOnceBeforeTheAbortUntilCleared) {
  // Static, because SetFatalHook is given its address and the hook runs later, at the fatal
  // message.
  static const cefrt::FatalHook hook = {[](void*) { std::fputs("hook ran\n", stderr); }, nullptr};
  EXPECT_DEATH(
      {
        cefrt::SetFatalHook(&hook);
        LOG(FATAL) << "boom";
      },
      "\\] boom\nhook ran\n$");
  EXPECT_DEATH(
      {
        cefrt::SetFatalHook(&hook);
        cefrt::ClearFatalHook(&hook);
        LOG(FATAL) << "boom";
      },
      "\\] boom\n$");
}

TEST_F(LoggingTest, PassingChecksEvaluateOperandsOnceAndStayQuiet) {
  int n = 0;
  CHECK(++n == 1);
  CHECK_EQ(++n, 2);
  // The check passes with n at 3, so its streamed operand is skipped; otherwise n would end at 4.
  CHECK_NE(++n, 0) << "never built " << ++n;
  CHECK_LE(-1, 0u);  // Mixed signedness compares by value, not by conversion.
  CHECK_LT(1u, 2);
  // Converted to a 32-bit unsigned value, -5 would become 4294967291 and this check would fail.
  CHECK_GT(0u, -5);
  EXPECT_EQ(3, n);

  // A CHECK_* under if/else binds as one statement.
  bool took_else = false;
  if (n == 0)
    CHECK_EQ(n, 0);
  else
    took_else = true;
  EXPECT_TRUE(took_else);
}

TEST_F(LoggingTest, MessagesBelowMinimumPrintNothing) {
  // The empty pattern shows that nothing reached stderr. The direct cef_log call proves that the
  // function applies the minimum itself, without help from the macros.
  EXPECT_EXIT(
      {
        cefrt::SetMinLogLevel(cef::logging::LOG_ERROR);
        LOG(INFO) << "hidden info";
        LOG(WARNING) << "hidden warning";
        VLOG(1) << "hidden verbose";
        cef_log("x.cc", 1, cef::logging::LOG_WARNING, "hidden direct");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^$");
}

TEST_F(LoggingTest, MessagesAtOrAboveMinimumPrintOneLineEach) {
  // Points at the LOG(WARNING) statement five lines down, so adding or removing a line in between
  // means changing the offset.
  const int line = __LINE__ + 5;
  EXPECT_EXIT(
      {
        cefrt::SetMinLogLevel(cef::logging::LOG_WARNING);
        LOG(INFO) << "hidden";
        LOG(WARNING) << "warned " << 1.5;
        std::exit(0);
      },
      testing::ExitedWithCode(0), LinePattern("WARNING", line, "warned 1\\.5"));

  // Verbose levels count downwards from zero, so a minimum of -2 just lets VLOG(2) through. The
  // direct message brings its own newline, and the pattern leaves no room for a second one.
  EXPECT_EXIT(
      {
        cefrt::SetMinLogLevel(-2);
        VLOG(2) << "v2";
        LOG_IF(ERROR, false) << "hidden";
        LOG_IF(ERROR, true) << "shown";
        cef_log("/deep/path/to/file.cc", 7, cef::logging::LOG_INFO, "direct\n");
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^\\[" + PrefixChars() + ":VERBOSE2:logging_test\\.cc\\(" + Digits() + "\\)\\] v2\n" + "\\[" +
          PrefixChars() + ":ERROR:logging_test\\.cc\\(" + Digits() + "\\)\\] shown\n" + "\\[" +
          PrefixChars() + ":INFO:file\\.cc\\(7\\)\\] direct\n$");
}

TEST_F(LoggingTest, StreamOperandsOfSkippedMessagesAreNotEvaluated) {
  // Set in the test process rather than in a child, because the counter has to be read afterwards.
  cefrt::SetMinLogLevel(cef::logging::LOG_ERROR);
  EXPECT_EQ(cef::logging::LOG_ERROR, cef_get_min_log_level());
  int evaluated = 0;
  LOG(WARNING) << ++evaluated;
  LOG_IF(ERROR, false) << ++evaluated;
  VLOG(1) << ++evaluated;
  EXPECT_EQ(0, evaluated);
  EXPECT_FALSE(LOG_IS_ON(WARNING));
  EXPECT_TRUE(LOG_IS_ON(ERROR));
  EXPECT_TRUE(LOG_IS_ON(FATAL));
}

}  // namespace
