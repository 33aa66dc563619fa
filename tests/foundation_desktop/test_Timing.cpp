#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "foundation/desktop/Timing.h"

TEST(Timing, TickTexts) {
  struct Case {
    std::int64_t ticks;
    const char* us;
    const char* ms;
  };
  const Case cases[] = {
      {0, "0.000\u00b5s", "0.000ms"},
      {12345, "12.345\u00b5s", "0.012ms"},
      {12345678, "12345.678\u00b5s", "12.346ms"},
      {1500, "1.500\u00b5s", "0.002ms"},
      {-2000, "-2.000\u00b5s", "-0.002ms"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksToUsText(c.ticks), c.us);
    EXPECT_EQ(TicksToMsText(c.ticks), c.ms);
  }
}

TEST(Timing, CpuClockTexts) {
  EXPECT_EQ(CpuClockText(2.5, true), "2.5 GHz");
  EXPECT_EQ(CpuClockText(3.0, false), "3.0");
  EXPECT_EQ(CpuClockText(2.47, true), "2.47 GHz");
  EXPECT_EQ(CpuClockText(2.996, true), "3.0 GHz");
  EXPECT_EQ(CpuClockText(0, false), "0.0");

  // " GHz" only once the needed number of readings is reached; no reading blocks.
  auto start = std::chrono::steady_clock::now();
  std::string text;
  MeasureCpuClock(2, text);
  EXPECT_EQ(text.find("GHz"), std::string::npos) << text;
  MeasureCpuClock(2, text);
  EXPECT_NE(text.find(" GHz"), std::string::npos) << text;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST(Timing, ClockIsMonotonicInNanoseconds) {
  std::int64_t a = ReadTSC();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::int64_t b = ReadTSC();
  EXPECT_GE(b - a, 2000000);
}

TEST(Timing, WaitMicroseconds) {
  StartMicroTimer();
  EXPECT_FALSE(WaitMicroseconds(0));
  EXPECT_FALSE(WaitMicroseconds(-3));

  // The time has passed already: no wait.
  StartMicroTimer();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(WaitMicroseconds(1000));

  // The mark moved to the end of the last call, so this one waits its full time.
  std::int64_t start = ReadTSC();
  EXPECT_TRUE(WaitMicroseconds(30000));
  EXPECT_GE(ReadTSC() - start, 29000000);
}
