// The main of every GoogleTest program. A run whose tests were all skipped,
// with none passed or failed, exits with kSkipExitCode; any failure exits 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SkipExit.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  const bool allSkipped = unit.skipped_test_count() > 0 && unit.successful_test_count() == 0 &&
                          unit.failed_test_count() == 0;
  return status == 0 && allSkipped ? kSkipExitCode : status;
}
