// DCHECKs as built with NDEBUG, whatever this test target's build type.
#ifndef NDEBUG
#define NDEBUG
#endif
#undef DCHECK_ALWAYS_ON

#include <gtest/gtest.h>

#include "include/base/cef_logging.h"

namespace {

static_assert(!DCHECK_IS_ON(), "this file checks release-build behaviour");

int g_evaluated = 0;
// Returns false so that a DCHECK that ran would fail and abort, and counts calls so that a mere
// evaluation shows as well.
bool Touch() {
  ++g_evaluated;
  return false;
}

TEST(DcheckOff, NeitherEvaluateNorFire) {
  g_evaluated = 0;
  DCHECK(Touch()) << Touch();
  DCHECK_EQ(Touch(), true) << Touch();
  DCHECK_NE(Touch(), false);
  DCHECK_LT(1, 0);
  DLOG(FATAL) << Touch();
  DLOG_IF(ERROR, Touch()) << Touch();
  NOTREACHED();
  EXPECT_EQ(0, g_evaluated);

  bool took_else = false;
  // Left without braces on purpose: the disabled macro must still be one statement for the else to
  // pair with this if.
  if (g_evaluated != 0)
    DCHECK_EQ(1, 2);
  else
    took_else = true;
  EXPECT_TRUE(took_else);
}

}  // namespace
