// The copy's small rules without a thread: the writer's priority ladder, the
// error texts per side, and what a copy of an empty list does.
#include <gtest/gtest.h>

#include "CopyTestKit.h"

using namespace acopytest;

// From the table, with q at 20, the thresholds depend on the start level: from normal, a fill of
// 80 keeps normal, 79 drops to low and 20 to idle; from idle, 41 rises to low; from low, 101 rises
// to normal.
TEST(CopyRunTest, WriterPriorityLadder) {
  const int q = 20;
  struct Case {
    WriterLevel from;
    int filled;
    WriterLevel to;
  } cases[] = {
      {wlNormal, 20, wlIdle}, {wlNormal, 79, wlLow}, {wlNormal, 80, wlNormal},
      {wlIdle, 41, wlLow},    {wlIdle, 40, wlIdle},  {wlLow, 101, wlNormal},
      {wlLow, 100, wlLow},    {wlIdle, 101, wlLow},  {wlNormal, 200, wlNormal},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdaptWriterPriority(c.from, c.filled, q, false, false), c.to)
        << int(c.from) << " " << c.filled;
  // Either of the two flags lifts idle straight to normal, even with an empty queue.
  EXPECT_EQ(AdaptWriterPriority(wlIdle, 0, q, true, false), wlNormal);
  EXPECT_EQ(AdaptWriterPriority(wlIdle, 0, q, false, true), wlNormal);
}

TEST(CopyRunTest, SideErrorTexts) {
  EXPECT_EQ(SideErrorText(0), "");  // no errors on that side: no label
  // A negative count labels read errors and a positive one write errors; a magnitude of one keeps
  // the singular word.
  EXPECT_EQ(SideErrorText(-1), "-1 Read\rerror");
  EXPECT_EQ(SideErrorText(-3), "-3 Read\rerrors");
  EXPECT_EQ(SideErrorText(1), "1 Write\rerror");
  EXPECT_EQ(SideErrorText(12), "12 Write\rerrors");
}

class CopyListTest : public CopyFixture {};

TEST_F(CopyListTest, ClearAndAddKeepTheTotals) {
  std::string a = Pattern(100, 1);
  // The existing 2-byte target counts toward PresentBytes, while TotalToCopy counts the 100 source
  // bytes.
  t.File("dst/a", "xy");
  Add("a", &a);
  EXPECT_EQ(run.TotalToCopy, 100);
  EXPECT_EQ(run.PresentBytes, 2);
  EXPECT_EQ(run.Items()[0].SourcePath, Src("a"));
  EXPECT_EQ(run.Items()[0].Result, kNotProcessed);
  // Clearing empties the items, zeroes the total and keeps the argument as the source side.
  run.ClearCopyList(2);
  EXPECT_EQ(run.ItemCount(), 0);
  EXPECT_EQ(run.TotalToCopy, 0);
  EXPECT_EQ(run.SourceSide(), 2);
}

TEST_F(CopyListTest, AnEmptyListEndsAtOnce) {
  run.Run(opt);
  EXPECT_TRUE(run.Completed());
  EXPECT_EQ(run.CopyState.load(), cstStopped);
  // With no items, the host gets a single row update, and that row is -1.
  EXPECT_EQ(host.UpdatedRows, std::vector<int>{-1});
}
