/*
 * Tests the byte diff engine TDiffP. Fixed cases check its counters and that RecordsRebuild can
 * walk both inputs from its records. Random runs must reproduce OracleDiffBytesP row for row. Long
 * inputs are checked only for valid records, and a last test stops a run through the poll hook.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engines/DiffCheck.h"
#include "engines/DiffOracle.h"
#include "engines/Diff_P.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool RunP(TDiffP& d, const Bytes& a, const Bytes& b) {
  return d.DiffBytes(a.data(), b.data(), int32_t(a.size()), int32_t(b.size()));
}

TEST(DiffP, EqualSequencesGiveOnlyEqualRows) {
  TDiffP d;
  const Bytes a = {1, 2, 3, 4};
  ASSERT_TRUE(RunP(d, a, a));
  ASSERT_EQ(d.ResultCount(), 4);
  for (const TEditRecord& r : d.Results()) EXPECT_EQ(r.Kind, ekEqual);
  TDiffCounters c;
  d.GetCounters(c);
  // Counters read Equal, Added, Deleted, Modified, as the single-byte and empty-side cases below
  // bear out.
  EXPECT_EQ(c, (TDiffCounters{4, 0, 0, 0}));
}

TEST(DiffP, SwappedBytesLeaveNoModifiedRowWithEqualBytes) {
  TDiffP d;
  const Bytes a = {0, 1}, b = {1, 0};
  ASSERT_TRUE(RunP(d, a, b));
  TDiffCounters c;
  d.GetCounters(c);
  EXPECT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  for (const TEditRecord& r : d.Results())
    EXPECT_FALSE(r.Kind == ekModified && r.ByteA() == r.ByteB());
  const TOracleResult o = OracleDiffBytesP(a, b);
  EXPECT_EQ(d.Results(), o.Records);
}

TEST(DiffP, EmptySidesAndSingleBytes) {
  struct Case {
    Bytes A, B;
    TDiffCounters C;
  };
  // For {1,2,3} against {4,5,6,7,8} no byte is shared, so three rows pair into Modified and the
  // two left over on B stay Added.
  const std::vector<Case> cases = {
      {{}, {}, {0, 0, 0, 0}},     {{}, {5, 6}, {0, 2, 0, 0}},
      {{5, 6}, {}, {0, 0, 2, 0}}, {{5}, {6}, {0, 0, 0, 1}},
      {{5}, {5}, {1, 0, 0, 0}},   {{1, 2, 3}, {4, 5, 6, 7, 8}, {0, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    TDiffP d;
    ASSERT_TRUE(RunP(d, c.A, c.B));
    TDiffCounters got;
    d.GetCounters(got);
    EXPECT_EQ(got, c.C);
    EXPECT_TRUE(RecordsRebuild(d.Results(), got, c.A, c.B));
  }
}

TEST(DiffP, RandomRunsMatchTheLiteralEngineAndStayValid) {
  std::mt19937 rng(909);
  // Odd i compare a against an edited copy of itself, even i against an unrelated sequence, over 2
  // to 7 values, so both near and far inputs meet the exact oracle match below.
  for (int i = 0; i < 8000; ++i) {
    SCOPED_TRACE(i);
    const Bytes a = RandomSeq<uint8_t>(rng, 1 + i % 50, 2 + i % 6);
    const Bytes b =
        (i % 2) ? EditedCopy(rng, a, 2 + i % 6) : RandomSeq<uint8_t>(rng, 50, 2 + i % 6);
    const TOracleResult o = OracleDiffBytesP(a, b);
    TDiffP d;
    ASSERT_TRUE(RunP(d, a, b));
    ASSERT_EQ(d.Results(), o.Records);
    TDiffCounters c;
    d.GetCounters(c);
    ASSERT_EQ(c, o.Counters);
    ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  }
}

TEST(DiffP, LongSequencesTerminateWithValidRecords) {
  std::mt19937 rng(910);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    // Up to 20000 bytes with alphabets of 2 to 230 values; the oracle is left out here because it
    // is meant for small inputs.
    const Bytes a = RandomSeq<uint8_t>(rng, 20000, 2 + i * 12);
    const Bytes b = EditedCopy(rng, a, 2 + i * 12);
    TDiffP d;
    ASSERT_TRUE(RunP(d, a, b));
    TDiffCounters c;
    d.GetCounters(c);
    ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  }
}

TEST(DiffP, TheTimeLimitAndTheUserAbortAreToldApart) {
  std::mt19937 rng(911);
  Bytes a(60000), b(60000);
  for (auto& x : a) x = static_cast<uint8_t>(rng());
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  for (bool timeLimit : {true, false}) {
    TDiffP d;
    // A zero interval lets OnPoll run without delay, so the fifth call stops the run long before
    // 60000 unrelated bytes are diffed.
    d.PollInterval = std::chrono::milliseconds(0);
    int polls = 0;
    d.OnPoll = [&] {
      if (++polls == 5) {
        if (timeLimit)
          d.SetTooManyDifferences(true);
        else
          d.Abort();
      }
    };
    EXPECT_FALSE(RunP(d, a, b));
    EXPECT_TRUE(d.Aborted());
    // Both stops set Aborted; only the time-limit path sets TooManyDifferences, which is how a
    // caller tells the two apart.
    EXPECT_EQ(d.TooManyDifferences(), timeLimit);
    EXPECT_FALSE(d.Busy());
    d.Clear();
    EXPECT_EQ(d.ResultCount(), 0);
  }
}

}  // namespace
