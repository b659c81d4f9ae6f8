#ifndef QUINTAR_TESTS_SHELL_SHELL_TEST_H_
#define QUINTAR_TESTS_SHELL_SHELL_TEST_H_

#include <gtest/gtest.h>

#include "cef/testing/fake_runtime.h"

// Every test starts and ends with a fresh runtime, so nothing one test created (a handler,
// windows, views) is alive in the next.
class ShellTest : public testing::Test {
 protected:
  void SetUp() override { runtime().Reset(); }
  void TearDown() override { runtime().Reset(); }

  static cef_testing::FakeRuntime& runtime() { return cef_testing::FakeRuntime::Get(); }
};

// The same for parameterized tests.
template <typename Param>
class ShellTestWithParam : public ShellTest, public testing::WithParamInterface<Param> {};

#endif  // QUINTAR_TESTS_SHELL_SHELL_TEST_H_
