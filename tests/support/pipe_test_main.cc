#include <signal.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // As the runtime does: the fake peer and the scripted engine write into pipes the code under
  // test may have closed. The transport's own SIGPIPE test restores the default.
  signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
