// DCHECKs as built without NDEBUG, whatever this test target's build type.
#undef NDEBUG
#undef DCHECK_ALWAYS_ON

#include <string>

#include <gtest/gtest.h>

#include "include/base/cef_logging.h"
#include "tests/common/regex_dialect.h"

namespace {

static_assert(DCHECK_IS_ON(), "this file checks debug-build behaviour");

TEST(DcheckOn, FailuresAreFatal) {
  int n = 1;
  EXPECT_DEATH(DCHECK(n == 2) << "why", ":FATAL:dcheck_on_test\\.cc\\(" + regex_dialect::Digits() +
                                            "\\)\\] Check failed: n == 2\\. why\n$");
  EXPECT_DEATH(DCHECK_GT(n, 5), "Check failed: n > 5 \\(1 vs\\. 5\\)\n$");
  // With nothing streamed, the message still ends in a full stop and a blank, hence the blank
  // before the newline.
  EXPECT_DEATH(NOTREACHED(), ":FATAL:.*Check failed: false\\. \n$");
  EXPECT_DEATH(DLOG(FATAL) << "dlog", ":FATAL:.*\\] dlog\n$");
}

// The increments count evaluations: n is 1 after the first check and 2 after the second. A second
// evaluation would leave it higher.
TEST(DcheckOn, PassingOnesEvaluateOnce) {
  int n = 0;
  DCHECK(++n == 1);
  DCHECK_EQ(++n, 2);
  EXPECT_EQ(2, n);
}

}  // namespace
