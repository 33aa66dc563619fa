#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engines/compare/ByteDiff.h"
#include "engines_compare/DiffCheck.h"
#include "engines_compare/DiffOracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool RunP(ByteDiff& d, const Bytes& a, const Bytes& b) {
  return d.DiffBytes(a.data(), b.data(), int32_t(a.size()), int32_t(b.size()));
}

Bytes Random(std::mt19937& rng, size_t n) {
  Bytes v(n);
  for (auto& x : v) x = static_cast<uint8_t>(rng());
  return v;
}

// The most work a run may do past its budgets: the coarse limit, then a few
// units per byte for the deletions, additions and job set-ups left.
uint64_t WorkCeiling(const ByteDiff& d, const Bytes& a, const Bytes& b) {
  const uint64_t coarse = d.CoarseWorkBudget ? d.CoarseWorkBudget : 2 * d.WorkBudget;
  return coarse + 64 * (a.size() + b.size()) + 100000;
}

// The short side against a long one that agrees with it after byte 0. Once
// the long side holds the short one as a subsequence, the search peels a
// byte or so off the long side per job, each job sweeping all the diagonals
// in between: thousands of jobs for a few thousand bytes over 32 values.
void PeelingPair(size_t shortLen, size_t longLen, int alphabet, Bytes& a, Bytes& b) {
  std::mt19937 rng(77);
  Bytes base = Random(rng, longLen + 1);
  for (uint8_t& x : base) x = static_cast<uint8_t>(x % alphabet);
  a.assign(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(shortLen));
  b.assign(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(longLen));
  b[0] = static_cast<uint8_t>(a[0] ^ 0x5A);
}

TEST(DiffP, EqualSequencesGiveOnlyEqualRows) {
  ByteDiff d;
  const Bytes a = {1, 2, 3, 4};
  ASSERT_TRUE(RunP(d, a, a));
  ASSERT_EQ(d.ResultCount(), 4);
  for (const EditRecord& r : d.Results()) EXPECT_EQ(r.Kind, ekEqual);
  DiffCounters c;
  d.GetCounters(c);
  EXPECT_EQ(c, (DiffCounters{4, 0, 0, 0}));
}

TEST(DiffP, SwappedBytesLeaveNoModifiedRowWithEqualBytes) {
  ByteDiff d;
  const Bytes a = {0, 1}, b = {1, 0};
  ASSERT_TRUE(RunP(d, a, b));
  DiffCounters c;
  d.GetCounters(c);
  EXPECT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  for (const EditRecord& r : d.Results())
    EXPECT_FALSE(r.Kind == ekModified && r.ByteA() == r.ByteB());
  const OracleResult o = OracleDiffBytesP(a, b);
  EXPECT_EQ(d.Results(), o.Records);
}

TEST(DiffP, EmptySidesAndSingleBytes) {
  struct Case {
    Bytes A, B;
    DiffCounters C;
  };
  const std::vector<Case> cases = {
      {{}, {}, {0, 0, 0, 0}},     {{}, {5, 6}, {0, 2, 0, 0}},
      {{5, 6}, {}, {0, 0, 2, 0}}, {{5}, {6}, {0, 0, 0, 1}},
      {{5}, {5}, {1, 0, 0, 0}},   {{1, 2, 3}, {4, 5, 6, 7, 8}, {0, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    ByteDiff d;
    ASSERT_TRUE(RunP(d, c.A, c.B));
    DiffCounters got;
    d.GetCounters(got);
    EXPECT_EQ(got, c.C);
    EXPECT_TRUE(RecordsRebuild(d.Results(), got, c.A, c.B));
  }
}

TEST(DiffP, RandomRunsMatchTheOracleAndStayValid) {
  std::mt19937 rng(909);
  for (int i = 0; i < 8000; ++i) {
    SCOPED_TRACE(i);
    const Bytes a = RandomSeq<uint8_t>(rng, 1 + i % 50, 2 + i % 6);
    const Bytes b =
        (i % 2) ? EditedCopy(rng, a, 2 + i % 6) : RandomSeq<uint8_t>(rng, 50, 2 + i % 6);
    const OracleResult o = OracleDiffBytesP(a, b);
    ByteDiff d;
    ASSERT_TRUE(RunP(d, a, b));
    ASSERT_EQ(d.Results(), o.Records);
    DiffCounters c;
    d.GetCounters(c);
    ASSERT_EQ(c, o.Counters);
    ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  }
}

TEST(DiffP, LongerAndLopsidedRunsMatchTheOracle) {
  // Lengths far apart make the cycles sweep many diagonals the job's other
  // cycles never read; alphabets up to 256 give long and short snakes.
  std::mt19937 rng(912);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const int alphabet = (i % 3 == 0) ? 256 : 2 + i % 14;
    const Bytes a = RandomSeq<uint8_t>(rng, (i % 4 == 0) ? 20 : 400, alphabet);
    const Bytes b = (i % 2) ? EditedCopy(rng, a, alphabet) : RandomSeq<uint8_t>(rng, 600, alphabet);
    const OracleResult o = OracleDiffBytesP(a, b);
    ByteDiff d;
    ASSERT_TRUE(RunP(d, a, b));
    ASSERT_TRUE(d.Exact());
    ASSERT_EQ(d.Results(), o.Records);
    DiffCounters c;
    d.GetCounters(c);
    ASSERT_EQ(c, o.Counters);
  }
}

TEST(DiffP, PeelingShapeBelowTheBudgetMatchesTheOracle) {
  Bytes a, b;
  PeelingPair(100, 4000, 32, a, b);
  const OracleResult o = OracleDiffBytesP(a, b);
  ByteDiff d;
  ASSERT_TRUE(RunP(d, a, b));
  EXPECT_TRUE(d.Exact());
  EXPECT_EQ(d.Results(), o.Records);
}

TEST(DiffP, PeelingShapeOfFullSizeEndsWithinItsWorkBound) {
  Bytes a, b;
  PeelingPair(100, 262143, 256, a, b);
  ByteDiff d;
  ASSERT_TRUE(RunP(d, a, b));
  EXPECT_LE(d.Work(), WorkCeiling(d, a, b));
  DiffCounters c;
  d.GetCounters(c);
  ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  // Bytes 1..99 agree in place and stay equal rows.
  EXPECT_GE(c.Equal, 99);
  EXPECT_EQ(c.Added + c.Modified, 262143 - c.Equal);
}

TEST(DiffP, PastTheBudgetTheRecordsStayValidAndDeterministic) {
  std::mt19937 rng(913);
  struct Case {
    const char* What;
    Bytes A, B;
    uint64_t Budget;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"random 256 KiB", Random(rng, 262144), Random(rng, 262144), ByteDiff::kDefaultWorkBudget});
  const Bytes base = Random(rng, 30000);
  cases.push_back({"scattered edits, tiny budget", base, EditedCopy(rng, base, 256), 20000});
  const Bytes low = RandomSeq<uint8_t>(rng, 30000, 3);
  cases.push_back({"three byte values, tiny budget", low, EditedCopy(rng, low, 3), 20000});
  cases.push_back({"budget spent at once", base, Random(rng, 9000), 1});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    ByteDiff d;
    d.WorkBudget = k.Budget;
    ASSERT_TRUE(RunP(d, k.A, k.B));
    EXPECT_FALSE(d.Exact());
    EXPECT_LE(d.Work(), WorkCeiling(d, k.A, k.B));
    DiffCounters c;
    d.GetCounters(c);
    ASSERT_TRUE(RecordsRebuild(d.Results(), c, k.A, k.B));
    for (const EditRecord& r : d.Results())
      ASSERT_FALSE(r.Kind == ekModified && r.ByteA() == r.ByteB());
    // Work units, not time, decide: a second run gives the same records.
    const std::vector<EditRecord> first = d.Results();
    const uint64_t work = d.Work();
    ASSERT_TRUE(RunP(d, k.A, k.B));
    EXPECT_EQ(d.Work(), work);
    EXPECT_EQ(d.Results(), first);
  }
}

TEST(DiffP, PastTheBudgetLongCommonBlocksStayAligned) {
  // Common 3000-byte blocks between unrelated stretches of different
  // lengths: the coarse alignment keeps every block equal.
  std::mt19937 rng(914);
  Bytes a, b;
  int32_t common = 0;
  for (int i = 0; i < 12; ++i) {
    const Bytes block = Random(rng, 3000);
    const Bytes x = Random(rng, 2500 + 10 * i), y = Random(rng, 2600 - 10 * i);
    a.insert(a.end(), x.begin(), x.end());
    b.insert(b.end(), y.begin(), y.end());
    a.insert(a.end(), block.begin(), block.end());
    b.insert(b.end(), block.begin(), block.end());
    common += 3000;
  }
  ByteDiff d;
  d.WorkBudget = 1000;  // spent before the first split
  d.CoarseWorkBudget = 100'000'000;
  ASSERT_TRUE(RunP(d, a, b));
  EXPECT_FALSE(d.Exact());
  DiffCounters c;
  d.GetCounters(c);
  ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  EXPECT_GE(c.Equal, common);
  // Each block is one unbroken run of equal rows.
  int32_t run = 0, blocks = 0;
  for (const EditRecord& r : d.Results()) {
    run = r.Kind == ekEqual ? run + 1 : 0;
    if (run == 3000) ++blocks;
  }
  EXPECT_EQ(blocks, 12);
}

TEST(DiffP, LongSequencesTerminateWithValidRecords) {
  std::mt19937 rng(910);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const Bytes a = RandomSeq<uint8_t>(rng, 20000, 2 + i * 12);
    const Bytes b = EditedCopy(rng, a, 2 + i * 12);
    ByteDiff d;
    ASSERT_TRUE(RunP(d, a, b));
    DiffCounters c;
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
    ByteDiff d;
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
    EXPECT_EQ(d.TooManyDifferences(), timeLimit);
    EXPECT_FALSE(d.Busy());
    d.Clear();
    EXPECT_EQ(d.ResultCount(), 0);
  }
}

// The records an aborted run made are shown: they get the same clean-up as
// a finished run's, so no byte is paired with itself as modified.
TEST(DiffP, AnAbortedRunKeepsItsRecordsClean) {
  std::mt19937 rng(912);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const Bytes a = RandomSeq<uint8_t>(rng, 50000, 3);
    const Bytes b = EditedCopy(rng, a, 3);
    ByteDiff d;
    d.PollInterval = std::chrono::milliseconds(0);
    d.OnPoll = [&] {
      if (d.ResultCount() > 1000 * (round + 1)) d.Abort();
    };
    ASSERT_FALSE(RunP(d, a, b));
    ASSERT_GT(d.ResultCount(), 0);
    DiffCounters c;
    d.GetCounters(c);
    int32_t equal = 0, modified = 0;
    for (const EditRecord& r : d.Results()) {
      EXPECT_FALSE(r.Kind == ekModified && r.ValueA == r.ValueB);
      equal += r.Kind == ekEqual;
      modified += r.Kind == ekModified;
    }
    EXPECT_EQ(c.Equal, equal);
    EXPECT_EQ(c.Modified, modified);
  }
}

}  // namespace
