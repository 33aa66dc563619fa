/*
 * Exercises MyersDiff in both element modes. It starts with hand-picked pairs whose rows are
 * spelled out, then runs thousands of seeded random pairs that must match an independent oracle
 * record for record. Every run is checked by RecordsRebuild, which tests the records and counters
 * against both inputs. Random runs must also be minimal, with as many equal rows as LcsLength
 * reports. Later tests shrink WorkBudget to force the inexact fallback, abort a run from the
 * OnPoll hook, start a second run from inside a hook and read OnProgress values; all of these
 * hooks run during DiffInts/DiffChars.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engines/compare/MyersDiff.h"
#include "engines_compare/DiffCheck.h"
#include "engines_compare/DiffOracle.h"

namespace {

using Ints = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

// Keeps only the kind and both indexes of an EditRecord so that expected rows can be written as
// literals; the tables below use -1 for the side a row has no element on.
struct Row {
  EditKind Kind;
  int32_t IndexA, IndexB;
};

// Copies the records in result order; the element values are left out on purpose so that the same
// table serves either mode.
std::vector<Row> Rows(const MyersDiff& d) {
  std::vector<Row> v;
  for (const EditRecord& r : d.Results()) v.push_back({r.Kind, r.IndexA, r.IndexB});
  return v;
}

// Together with PrintTo, lets EXPECT_EQ compare vectors of Row and print a mismatch as
// {kind,indexA,indexB}.
bool operator==(const Row& a, const Row& b) {
  return a.Kind == b.Kind && a.IndexA == b.IndexA && a.IndexB == b.IndexB;
}

void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << int(r.Kind) << "," << r.IndexA << "," << r.IndexB << "}";
}

// Judging by the tables, Counters is listed as Equal, Added, Deleted, Modified: "identical" gives
// {3,0,0,0} and "left empty" gives {0,2,0,0}.
struct EdgeCase {
  const char* Name;
  Ints A, B;
  std::vector<Row> Expected;
  DiffCounters Counters;
};

// Tie-breaks are pinned down here. In "three deleted, five added", the first three deletions pair
// with additions as Modified, and the two extra additions keep IndexA 2, the last A index. In
// "suffix before prefix", {1,2,1} against {1} keeps the last 1, so both deletions come first. In
// "equal row ends the pairing", 1 is deleted on its own because 9 follows as an equal row; after
// it, 2 and 3 pair as Modified.
TEST(DiffNew, EdgeCasesGiveTheExpectedRows) {
  const std::vector<EdgeCase> cases = {
      {"both empty", {}, {}, {}, {0, 0, 0, 0}},
      {"identical",
       {1, 2, 3},
       {1, 2, 3},
       {{ekEqual, 0, 0}, {ekEqual, 1, 1}, {ekEqual, 2, 2}},
       {3, 0, 0, 0}},
      {"left empty", {}, {7, 8}, {{ekAdded, -1, 0}, {ekAdded, -1, 1}}, {0, 2, 0, 0}},
      {"right empty", {7, 8}, {}, {{ekDeleted, 0, -1}, {ekDeleted, 1, -1}}, {0, 0, 2, 0}},
      {"one each, different", {1}, {2}, {{ekModified, 0, 0}}, {0, 0, 0, 1}},
      {"three deleted, five added",
       {1, 2, 3},
       {4, 5, 6, 7, 8},
       {{ekModified, 0, 0},
        {ekModified, 1, 1},
        {ekModified, 2, 2},
        {ekAdded, 2, 3},
        {ekAdded, 2, 4}},
       {0, 2, 0, 3}},
      {"suffix before prefix",
       {1, 2, 1},
       {1},
       {{ekDeleted, 0, -1}, {ekDeleted, 1, -1}, {ekEqual, 2, 0}},
       {1, 0, 2, 0}},
      {"equal row ends the pairing",
       {1, 9, 2},
       {9, 3},
       {{ekDeleted, 0, -1}, {ekEqual, 1, 0}, {ekModified, 2, 1}},
       {1, 0, 1, 1}},
  };
  // A fresh MyersDiff is used for each case so that no state carries over; SCOPED_TRACE puts the
  // case name on any failure.
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MyersDiff d;
    // For the empty cases, data() may be null, but the count passed with it is 0.
    ASSERT_TRUE(d.DiffInts(c.A.data(), c.B.data(), int32_t(c.A.size()), int32_t(c.B.size())));
    EXPECT_EQ(Rows(d), c.Expected);
    DiffCounters got;
    d.GetCounters(got);
    EXPECT_EQ(got, c.Counters);
    // These inputs are small, so each run is expected to stay on the exact path; the fallback test
    // further down is the one that sees Exact() false.
    EXPECT_TRUE(RecordsRebuild(d.Results(), got, c.A, c.B));
    EXPECT_TRUE(d.Exact());
  }
}

// In byte mode, ByteA/ByteB give the element on each side, and a side with no element reads as 0.
// Clear must then reset both the records and the counters.
TEST(DiffNew, ValuesOfBothModesAreTheElements) {
  MyersDiff d;
  // The expected rows are a/a equal, b/x modified, c/c equal and d added, which makes 4 records;
  // index 1 is the modified row and index 3 the addition.
  const Bytes a = {'a', 'b', 'c'}, b = {'a', 'x', 'c', 'd'};
  ASSERT_TRUE(d.DiffChars(a.data(), b.data(), 3, 4));
  ASSERT_EQ(d.ResultCount(), 4);
  EditRecord r;
  d.GetResult(1, r);
  EXPECT_EQ(r.Kind, ekModified);
  EXPECT_EQ(r.ByteA(), 'b');
  EXPECT_EQ(r.ByteB(), 'x');
  d.GetResult(3, r);
  EXPECT_EQ(r.Kind, ekAdded);
  EXPECT_EQ(r.ByteA(), 0);
  EXPECT_EQ(r.ByteB(), 'd');
  d.Clear();
  EXPECT_EQ(d.ResultCount(), 0);
  DiffCounters c;
  d.GetCounters(c);
  EXPECT_EQ(c, DiffCounters{});
}

// Builds one random pair and checks MyersDiff against the oracle in the mode chosen by sizeof(T).
// Records and counters must match exactly, both sides must rebuild, and Equal must reach the LCS
// length.
template <class T>
void CompareWithOracle(std::mt19937& rng, int maxLen, int alphabet) {
  const std::vector<T> a = RandomSeq<T>(rng, maxLen, alphabet);
  // Half the pairs are an edited copy of a, which shares long runs with it; the other half are
  // unrelated, which gives the densest edits.
  const std::vector<T> b =
      (rng() % 2) ? EditedCopy(rng, a, alphabet) : RandomSeq<T>(rng, maxLen, alphabet);
  OracleResult o;
  if constexpr (sizeof(T) == 1)
    o = OracleDiffChars(a, b);
  else
    o = OracleDiffInts(a, b);
  MyersDiff d;
  bool ok = false;
  if constexpr (sizeof(T) == 1)
    ok = d.DiffChars(a.data(), b.data(), int32_t(a.size()), int32_t(b.size()));
  else
    ok = d.DiffInts(a.data(), b.data(), int32_t(a.size()), int32_t(b.size()));
  ASSERT_TRUE(ok);
  // This compares record for record, so MyersDiff must choose the same alignment as the oracle
  // among equally short ones, not just a minimal one.
  ASSERT_EQ(d.Results(), o.Records);
  DiffCounters c;
  d.GetCounters(c);
  ASSERT_EQ(c, o.Counters);
  ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  ASSERT_EQ(c.Equal, LcsLength(a, b)) << "equal rows are not a longest common subsequence";
}

// The fixed seed makes any failure reproducible from its SCOPED_TRACE index. Lengths cycle through
// 1..40 and alphabets through 2..8; small alphabets repeat elements a lot, so many alignments tie.
TEST(DiffNew, IntegerRunsMatchTheOracleAndAreMinimal) {
  std::mt19937 rng(101);
  for (int i = 0; i < 6000; ++i) {
    SCOPED_TRACE(i);
    CompareWithOracle<uint32_t>(rng, 1 + i % 40, 2 + i % 7);
    // An ASSERT failing inside CompareWithOracle returns only from that helper, so the loop checks
    // HasFatalFailure to stop at the first bad pair.
    if (HasFatalFailure()) return;
  }
}

// Byte mode, with lengths 1..60 and alphabets of 2..6 values.
TEST(DiffNew, ByteRunsMatchTheOracleAndAreMinimal) {
  std::mt19937 rng(202);
  for (int i = 0; i < 6000; ++i) {
    SCOPED_TRACE(i);
    CompareWithOracle<uint8_t>(rng, 1 + i % 60, 2 + i % 5);
    if (HasFatalFailure()) return;
  }
}

// Up to 2000 elements with alphabets of 3..52 values, to reach edit distances the short runs never
// produce.
TEST(DiffNew, LongerRunsMatchTheOracle) {
  std::mt19937 rng(303);
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    CompareWithOracle<uint32_t>(rng, 2000, 3 + i % 50);
    if (HasFatalFailure()) return;
  }
}

// Only validity is required here: once the budget is exceeded, the records must still rebuild both
// sides, but they need not be minimal or match the oracle. Odd i uses an edited copy, even i an
// unrelated sequence of up to 80 elements.
TEST(DiffNew, PastTheWorkBudgetTheAlignmentStaysValid) {
  std::mt19937 rng(404);
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const Ints a = RandomSeq<uint32_t>(rng, 1 + i % 80, 2 + i % 9);
    const Ints b =
        (i % 2) ? EditedCopy(rng, a, 2 + i % 9) : RandomSeq<uint32_t>(rng, 80, 2 + i % 9);
    MyersDiff d;
    d.WorkBudget = i % 3;  // forces the fallback on nearly every pair
    ASSERT_TRUE(d.DiffInts(a.data(), b.data(), int32_t(a.size()), int32_t(b.size())));
    DiffCounters c;
    d.GetCounters(c);
    ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  }
}

// The two sides draw from disjoint ranges (0..99999 and 100000..199999), so the only equal
// elements are the copies made at every 97th position, ceil(300000/97) = 3093 of them. Exact()
// false shows the fallback ran, and Equal > 0 shows it still found some of those copies.
TEST(DiffNew, UnrelatedLongSequencesFinishThroughTheFallback) {
  std::mt19937 rng(505);
  Ints a(300000), b(300000);
  for (auto& x : a) x = rng() % 100000;
  for (auto& x : b) x = 100000 + rng() % 100000;
  for (size_t i = 0; i < a.size(); i += 97) b[i] = a[i];  // a few shared lines
  MyersDiff d;
  ASSERT_TRUE(d.DiffInts(a.data(), b.data(), int32_t(a.size()), int32_t(b.size())));
  EXPECT_FALSE(d.Exact());
  DiffCounters c;
  d.GetCounters(c);
  EXPECT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  EXPECT_GT(c.Equal, 0);
}

TEST(DiffNew, AbortDuringARunLeavesNoRecords) {
  Ints a(20000), b(20000);
  std::mt19937 rng(606);
  for (auto& x : a) x = rng() % 50;
  for (auto& x : b) x = rng() % 50;
  MyersDiff d;
  // A zero interval lets OnPoll fire at every polling point, so the abort on the third call lands
  // well inside this 20000 by 20000 run.
  d.PollInterval = std::chrono::milliseconds(0);
  int polls = 0;
  d.OnPoll = [&] {
    if (++polls == 3) d.Abort();
  };
  // An aborted run returns false and must leave no records and all-zero counters. Busy() must be
  // false again, and the next call must succeed.
  EXPECT_FALSE(d.DiffInts(a.data(), b.data(), 20000, 20000));
  EXPECT_EQ(polls, 3);
  EXPECT_TRUE(d.Aborted());
  EXPECT_EQ(d.ResultCount(), 0);
  DiffCounters c;
  d.GetCounters(c);
  EXPECT_EQ(c, DiffCounters{});
  EXPECT_FALSE(d.Busy());
  // The flag is reset by the next run.
  EXPECT_TRUE(d.DiffInts(a.data(), a.data(), 100, 100));
}

// The hook calls DiffInts on the same object while it is busy. Each such call must return false
// without disturbing the outer run, whose records must still rebuild and number exactly the sum of
// the four counters.
TEST(DiffNew, ASecondRunFromAHookIsRefusedAndTheFirstCompletes) {
  Ints a(5000), b(5000);
  std::mt19937 rng(707);
  for (auto& x : a) x = rng() % 20;
  for (auto& x : b) x = rng() % 20;
  MyersDiff d;
  d.PollInterval = std::chrono::milliseconds(0);
  int refused = 0;
  d.OnPoll = [&] {
    const uint32_t one = 1;
    // Only the refusals are counted; the nested call's own result is never read.
    if (!d.DiffInts(&one, &one, 1, 1)) ++refused;
  };
  ASSERT_TRUE(d.DiffInts(a.data(), b.data(), 5000, 5000));
  EXPECT_GT(refused, 0);
  DiffCounters c;
  d.GetCounters(c);
  EXPECT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  EXPECT_EQ(d.ResultCount(), static_cast<int32_t>(c.Equal + c.Added + c.Deleted + c.Modified));
}

// With PollInterval 0, progress is reported during the run. Every value must be at most the final
// record count, so the hook never sees more records than the run ends with.
TEST(DiffNew, ProgressHookGetsRecordCounts) {
  Ints a(3000), b(3000);
  std::mt19937 rng(808);
  for (auto& x : a) x = rng() % 10;
  for (auto& x : b) x = rng() % 10;
  MyersDiff d;
  d.PollInterval = std::chrono::milliseconds(0);
  std::vector<int> seen;
  d.OnProgress = [&](int v) { seen.push_back(v); };
  ASSERT_TRUE(d.DiffInts(a.data(), b.data(), 3000, 3000));
  ASSERT_FALSE(seen.empty());
  // ResultCount is read after the run, so this only bounds the values from above.
  for (int v : seen) EXPECT_LE(v, d.ResultCount());
}

}  // namespace

namespace {

// Builds 400 random steps: a unique value on one side only (op 0, 1), an anchor in the same order
// on both sides (op 2), a repeated small value on one side (op 3, 4), or a unique value placed in
// B at a random position, which can cross the anchors (op 5).
TEST(DiffNew, FallbackWithManyUniqueElementsStaysValid) {
  // Unique elements in the same order on both sides (anchors) with repeated
  // ones between them: the fallback's anchored pieces must rebuild both sides.
  std::mt19937 rng(515);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    std::vector<uint32_t> a, b;
    // Unique values start at 1000, so they never collide with the repeated values 0..4.
    uint32_t unique = 1000;
    for (int k = 0; k < 400; ++k) {
      const int op = rng() % 6;
      if (op == 0) a.push_back(unique++);                       // only in A
      if (op == 1) b.push_back(unique++);                       // only in B
      if (op == 2) a.push_back(unique), b.push_back(unique++);  // anchor
      if (op == 3) a.push_back(rng() % 5);
      if (op == 4) b.push_back(rng() % 5);
      if (op == 5) {
        const uint32_t u = unique++;  // crossed: in both, out of order
        a.push_back(u);
        // b.size() + 1 possible positions, so the value can also go at the very end of b.
        b.insert(b.begin() + rng() % (b.size() + 1), u);
      }
    }
    MyersDiff d;
    // A budget of 0 sends the run to the fallback.
    d.WorkBudget = 0;
    ASSERT_TRUE(d.DiffInts(a.data(), b.data(), int32_t(a.size()), int32_t(b.size())));
    DiffCounters c;
    d.GetCounters(c);
    ASSERT_TRUE(RecordsRebuild(d.Results(), c, a, b));
  }
}

}  // namespace
