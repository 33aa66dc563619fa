#include <gtest/gtest.h>

#include <limits>

#include "foldercompare/CompareStatistics.h"
#include "foundation/text/NumFormat.h"

namespace {
struct FakeClock {
  int64_t now = 1000;
  TickSource Source() {
    return [this] { return now; };
  }
};
}  // namespace

TEST(CmpClock, PausesDoNotCount) {
  FakeClock c;
  CompareClock clock(c.Source());
  clock.Start();
  EXPECT_EQ(clock.ElapsedMs(), 1);  // never 0: rates divide by it
  c.now += 500;
  clock.Pause();  // an error dialog opens
  c.now += 10000;
  EXPECT_EQ(clock.ElapsedMs(), 500);
  clock.Pause();  // a message box from inside it
  c.now += 3000;
  clock.Resume();
  c.now += 1000;
  EXPECT_EQ(clock.ElapsedMs(), 500);  // still inside the outer pause
  clock.Resume();
  c.now += 250;
  EXPECT_EQ(clock.ElapsedMs(), 750);
  clock.Resume();  // an unmatched resume changes nothing
  EXPECT_EQ(clock.ElapsedMs(), 750);
}

TEST(CmpClock, PairsAccumulate) {
  FakeClock c;
  CompareClock clock(c.Source());
  clock.Start();
  c.now += 300;
  clock.FinishPair();
  c.now += 5000;  // between pairs: not compare time
  clock.StartPair();
  c.now += 200;
  EXPECT_EQ(clock.PairElapsedMs(), 200);
  EXPECT_EQ(clock.ElapsedMs(), 500);
  clock.FinishPair();
  clock.FinishPair();
  EXPECT_EQ(clock.ElapsedMs(), 500);
  clock.Start();
  EXPECT_EQ(clock.ElapsedMs(), 1);
}

TEST(FileProgress, ReportsOnlyChangesAndEndsAtHundred) {
  FileProgressMeter p;
  p.Start(1000);
  EXPECT_EQ(p.Step(4), std::nullopt);  // rounds to 0
  EXPECT_EQ(p.Step(5), 1);             // rounds to 1
  EXPECT_EQ(p.Step(6), std::nullopt);
  EXPECT_EQ(p.Step(995), 100);
  EXPECT_FALSE(p.Active());
  EXPECT_EQ(p.Step(0), std::nullopt);  // inactive until the next file
  p.Start(0);
  EXPECT_EQ(p.Step(10), std::nullopt);  // empty total: nothing to show
  p.Start(10);
  EXPECT_EQ(p.Step(50), 100);  // beyond the total stays at 100
}

TEST(TotalProgress, TruncatesAndCompletes) {
  TotalProgressMeter p;
  p.Start(1000);
  EXPECT_EQ(p.Step(9), std::nullopt);  // 0.9 % is 0
  EXPECT_EQ(p.Step(19), 1);
  EXPECT_EQ(p.Step(999), 99);
  EXPECT_EQ(p.Position(), 999);
  p.Complete();
  EXPECT_EQ(p.Percent(), 100);
  p.Start(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(p.Step(std::numeric_limits<int64_t>::max()), 100);
  EXPECT_EQ(p.Step(std::numeric_limits<int64_t>::max() / 2), 49);
  // Totals whose hundredth is no exact double still end at 100 %.
  for (int64_t total : {int64_t{3}, int64_t{20001}, int64_t{1000003}, int64_t{49999999999}}) {
    p.Start(total);
    EXPECT_EQ(p.Step(total / 3), 33) << total;
    EXPECT_EQ(p.Step(total), 100) << total;
  }
}

TEST(TimeEstimator, HiddenUntilFiveEstimatesThenAveraged) {
  TimeEstimator e;
  e.Reset();
  EXPECT_EQ(e.Update(1000, 0, 100, false), std::nullopt);  // nothing done yet: no estimate
  // Each update: elapsed t, a quarter done -> projected total 4 t.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(e.Update(i * 1000, 25, 100, false), std::nullopt) << i;
  auto fifth = e.Update(5000, 25, 100, false);
  ASSERT_TRUE(fifth);
  EXPECT_EQ(fifth->TotalMs, (4000 + 8000 + 12000 + 16000 + 20000) / 5);
  EXPECT_EQ(fifth->RemainingMs, 12000 - 5000);
  // The ring forgets the oldest projection.
  auto sixth = e.Update(6000, 50, 100, false);  // projects 12000
  ASSERT_TRUE(sixth);
  EXPECT_EQ(sixth->TotalMs, (12000 + 8000 + 12000 + 16000 + 20000) / 5);
  // An average below the elapsed time never gives a negative remainder.
  for (int i = 0; i < 5; ++i) e.Update(100000, 100, 100, false);
  auto late = e.Update(200000, 100, 100, false);
  EXPECT_EQ(late->RemainingMs, 0);
  auto fin = e.Update(200500, 10, 100, true);
  ASSERT_TRUE(fin);
  EXPECT_EQ(fin->TotalMs, 200500);
  EXPECT_EQ(fin->RemainingMs, 0);
}

TEST(TimeEstimator, FinalUpdateIsExactEvenWithoutEstimates) {
  TimeEstimator e;
  auto fin = e.Update(1234, 0, 0, true);
  ASSERT_TRUE(fin);
  EXPECT_EQ(fin->TotalMs, 1234);
  EXPECT_EQ(fin->RemainingMs, 0);
}

TEST(DisplayTicker, SlowUpdatesAndSkipCountdown) {
  DisplayTicker t;
  t.Reset();
  int slow = 0;
  for (int i = 0; i < 10; ++i) slow += t.Tick();
  EXPECT_EQ(slow, 5);  // every second tick of 100 ms
  // No file read yet: however long, no Skip.
  for (int i = 0; i < 3 * DisplayTicker::SkipDelay; ++i) EXPECT_FALSE(t.CountDownSkip());
  t.StartFile();
  int shown = 0;
  for (int i = 0; i < DisplayTicker::SkipDelay - 1; ++i) shown += t.CountDownSkip();
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(t.SkipShown());
  EXPECT_TRUE(t.CountDownSkip());
  EXPECT_TRUE(t.SkipShown());
  EXPECT_FALSE(t.CountDownSkip());  // reported once per file
  t.StartFile();
  EXPECT_FALSE(t.SkipShown());
}

TEST(Rates, TableIncludingSaturation) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t amount, ms, rate;
  } cases[] = {
      {0, 100, 0},
      {1000, 0, 1000000},
      {1000, 1, 1000000},
      {1500, 1000, 1500},
      {7, 3000, 2},
      {kMax, 1, kMax},
      {kMax, 1000, kMax / 1000 * 1000 + 807},
      {-5, 10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RatePerSec(c.amount, c.ms), c.rate) << c.amount;
  EXPECT_EQ(AverageFileSize(1000, 0), 0);
  EXPECT_EQ(AverageFileSize(1000, 3), 333);
}

TEST(StatisticsTexts, Table) {
  SetBinaryUnits(false);
  EXPECT_EQ(DurationText(65999), " 00h:01m:05s");
  EXPECT_EQ(DurationText(-5), " 00h:00m:00s");
  EXPECT_EQ(DurationText(int64_t{400} * 3600 * 1000), ">99h:59m:59s");
  EXPECT_EQ(ByteRateText(0), "0 Bytes/sec");
  EXPECT_EQ(FileRateText(12), "12 Files/sec");
  EXPECT_EQ(AverageSizeText(5000, 0), "0B");
  EXPECT_EQ(AverageSizeText(300, 3), "100 Bytes");
  EXPECT_EQ(PreScanTotalText(500), "500 Bytes");
  EXPECT_NE(PreScanTotalText(1572864).find(" (1.572.864 Bytes)"), std::string::npos);
  EXPECT_EQ(PreScanTotalText(1572864).find("MiB"), 5u);
}
