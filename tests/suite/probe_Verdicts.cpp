// Tests with known outcomes, registered as every GoogleTest program is but
// run only by test_Verdicts.cpp, which checks how CTest counts them.
#include <gtest/gtest.h>

#include <iostream>

TEST(Probe, Passes) { EXPECT_EQ(1 + 1, 2); }

TEST(Probe, Skips) { GTEST_SKIP() << "skipped on purpose"; }

// A failure whose output holds the framework's own skip marker, as the bytes
// of a program shown in a failure message may.
TEST(Probe, FailsPrintingTheSkipMarker) {
  std::cout << "[  SKIPPED ] Probe.Passes\n";
  ADD_FAILURE() << "failed on purpose";
}
