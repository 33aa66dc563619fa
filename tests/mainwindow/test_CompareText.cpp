#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engines/compare/CompareText.h"
#include "engines/compare/HashUnit.h"
#include "engines/compare/MyersDiff.h"
#include "engines_compare/CrcCollision.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/CompactLines.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/ViewLineCompare.h"

namespace {

class CompareText : public ::testing::Test {
 protected:
  void SetUp() override {
    InitViewData();
    Settings = ProgramSettings{};
    Settings.TextIgnoreLeadingBlanks = false;
  }
  void TearDown() override {
    InitViewData();
    EXPECT_EQ(LiveViewEntryCount(), 0u);
  }
  static void Load(int side, const std::vector<std::string>& lines) {
    GrowLineSlots(static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
      ViewEntry* e = NewViewEntry();
      e->Number = static_cast<int>(i) + 1;
      e->Text = lines[i];
      Lines[side][i] = e;
    }
    SideLineCount[side] = static_cast<int>(lines.size());
    LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  }
  static std::string RowText(int side, int row) {
    return Lines[side][row] == FillerRec ? "<filler>" : Lines[side][row]->Text.str();
  }
  // The compare of the loaded lines with the settings' ignore options.
  TextCompareResult CompareLoaded(ICompareProgress* progress = nullptr) {
    return CompareViewLines(comparer_, FilePairOptionsOf(Settings).Lines, progress, stats_);
  }
  TextComparer comparer_;
  TextCompareStats stats_;
};

TEST_F(CompareText, IdenticalFilesHaveNoFillersAndNoCounts) {
  Load(1, {"a", "b", "c"});
  Load(2, {"a", "b", "c"});
  EXPECT_EQ(CompareLoaded(), TextCompareResult::Done);
  EXPECT_EQ(LineCount, 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NE(Lines[1][r], FillerRec);
    EXPECT_EQ(Lines[1][r]->Mark, 0);
    EXPECT_EQ(Lines[1][r]->Differs, 0);
  }
  std::string s = stats_.Text();
  EXPECT_EQ(s, "Mod=0 Add=0 Del=0");
  EXPECT_EQ(stats_.DiffCount(), 0);
}

TEST_F(CompareText, LeftEmptyGivesAddedRows) {
  Load(2, {"x", "y"});
  EXPECT_EQ(CompareLoaded(), TextCompareResult::Done);
  EXPECT_EQ(LineCount, 2);
  EXPECT_EQ(Lines[1][0], FillerRec);
  EXPECT_EQ(Lines[1][1], FillerRec);
  EXPECT_EQ(Lines[2][1]->Mark, 2);
  EXPECT_EQ(stats_.Add, 2);
  EXPECT_EQ(stats_.Mod + stats_.Del, 0);
  stats_.SwapSides();
  EXPECT_EQ(stats_.Del, 2);
  EXPECT_EQ(stats_.Add, 0);
}

TEST_F(CompareText, RowsFlagsAndCounts) {
  Load(1, {"keep", "old text here", "gone", "same"});
  Load(2, {"keep", "old text HERE", "same", "new"});
  EXPECT_EQ(CompareLoaded(), TextCompareResult::Done);
  // keep | old~HERE modified | gone deleted | same | new added
  ASSERT_EQ(LineCount, 5);
  EXPECT_EQ(RowText(1, 1), "old text here");
  EXPECT_EQ(RowText(2, 1), "old text HERE");
  EXPECT_EQ(Lines[1][1]->Differs, 1);
  EXPECT_EQ(Lines[2][1]->Mark, 2);
  EXPECT_EQ(RowText(2, 2), "<filler>");
  EXPECT_EQ(Lines[1][2]->Mark, 2);
  EXPECT_EQ(RowText(1, 4), "<filler>");
  EXPECT_EQ(SideLineCount[1], 5);
  EXPECT_EQ(SideLineCount[2], 5);
  std::string s = stats_.Text();
  EXPECT_EQ(s, "Mod=1 Add=1 Del=1");
  EXPECT_EQ(RowText(2, 4), "new");
  // Ignoring case makes the pair equal.
  InitViewData();
  Settings.TextIgnoreCase = true;
  Load(1, {"keep", "old text here"});
  Load(2, {"keep", "old text HERE"});
  CompareLoaded();
  EXPECT_EQ(stats_.DiffCount(), 0);
}

TEST_F(CompareText, LinesWithTheSameChecksumDoNotAlign) {
  const auto [x, y] = CrcCollision("text ");
  Load(1, {"top", x, "bottom"});
  Load(2, {"top", y, "bottom"});
  EXPECT_EQ(CompareLoaded(), TextCompareResult::Done);
  EXPECT_EQ(stats_.Mod, 1);
  EXPECT_EQ(Lines[1][1]->Differs, 1);
}

class AbortingProgress : public ICompareProgress {
 public:
  explicit AbortingProgress(TextComparer& comparer) : Comparer(comparer) {}
  void StartProgress(int64_t total) override { Total = total; }
  void StepProgress(int64_t) override {}
  void Pump() override {
    if (++Pumps == 2) Comparer.Abort();
  }
  TextComparer& Comparer;
  int64_t Total = 0;
  int Pumps = 0;
};

TEST_F(CompareText, AnAbortedCompareIsReportedAsAborted) {
  std::vector<std::string> l, r;
  for (int i = 0; i < 4000; ++i) l.push_back(std::to_string(i % 7));
  for (int i = 0; i < 4500; ++i) r.push_back(std::to_string(i % 5));
  Load(1, l);
  Load(2, r);
  AbortingProgress p(comparer_);
  comparer_.Engine().PollInterval = std::chrono::milliseconds(0);
  const TextCompareResult res = CompareLoaded(&p);
  EXPECT_EQ(res, TextCompareResult::Aborted);
  EXPECT_TRUE(comparer_.Aborted());
  EXPECT_EQ(p.Total, 4500);
  // Every line stays in its loaded row.
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(RowText(1, i), l[i]);
  for (int i = 0; i < 4500; ++i) ASSERT_EQ(RowText(2, i), r[i]);
  EXPECT_EQ(LineCount, 4500);
  EXPECT_EQ(SideLineCount[1], 4000);
  EXPECT_EQ(stats_.Mod, 0);
  EXPECT_EQ(stats_.Add, 500);
}

TEST_F(CompareText, FillerRowsPastTheLoadLimitKeepEveryLine) {
  // 999,999 lines a side; the right side starts with 500,000 new lines, so
  // the last left lines end up far beyond row 999,999.
  const int n = MaxTextLines, added = 500000;
  std::vector<std::string> l(n), r;
  for (int i = 0; i < n; ++i) l[i] = "L" + std::to_string(i);
  r.reserve(n);
  for (int i = 0; i < added; ++i) r.push_back("N" + std::to_string(i));
  for (int i = 0; r.size() < static_cast<size_t>(n); ++i) r.push_back(l[i]);
  Load(1, l);
  Load(2, r);
  EXPECT_EQ(CompareLoaded(), TextCompareResult::Done);
  const int rows = added + n;
  ASSERT_EQ(LineCount, rows);
  EXPECT_EQ(stats_.Add, added);
  EXPECT_EQ(stats_.Del, added);
  EXPECT_EQ(RowText(1, rows - 1), l[n - 1]);
  EXPECT_EQ(RowText(2, added), l[0]);
  int real = 0;
  for (int side = 1; side <= 2; ++side)
    for (int i = 0; i < rows; ++i) real += Lines[side][i] != FillerRec;
  EXPECT_EQ(real, 2 * n);
}

// Random pairs over a five-word vocabulary, compared through the packed-line
// path with work budgets from none to the default: whatever path aligned the
// lines, no row flagged as differing pairs two lines that are the same under
// the options, and the counts are those of the flagged rows.
TEST_F(CompareText, NoDifferingRowPairsTwoEquivalentLines) {
  const char* words[] = {"alpha", "beta", "Gamma", "  delta", "eps"};
  const uint64_t budgets[] = {0, 1, 50, 5000, MyersDiff::kDefaultWorkBudget};
  std::mt19937 rng(4242);
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    Settings.TextIgnoreCase = run % 3 == 1;
    Settings.TextIgnoreLeadingBlanks = run % 4 == 2;
    CompactLines side[2];
    for (CompactLines& c : side) {
      // Some sides long enough for the default budget to run out.
      const int n = 1 + static_cast<int>(rng() % (run % 4 == 0 ? 30000 : 2000));
      for (int i = 0; i < n; ++i) c.Add(words[rng() % 5]);
    }
    comparer_.Engine().WorkBudget = budgets[run % 5];
    AlignedRows rows;
    const TextCompareResult res =
        comparer_.Compare(LineSource{{&side[0], &side[1]}}, side[0].Count(), side[1].Count(),
                          FilePairOptionsOf(Settings).Lines, nullptr, rows, stats_);
    ASSERT_EQ(res, TextCompareResult::Done);
    int flagged = 0;
    for (const RowPair& r : rows.Rows) {
      const int32_t l = r.Line[0], rt = r.Line[1];
      if (l == kNoLine || rt == kNoLine) {
        ++flagged;
        continue;
      }
      const bool differs = rows.Differs[0][l] || rows.Differs[1][rt];
      flagged += differs;
      if (differs) {
        ASSERT_FALSE(LinesEquivalent(side[0][l], side[1][rt], Settings.TextIgnoreCase,
                                     Settings.TextIgnoreLeadingBlanks, false))
            << "row pairs line " << l << " \"" << side[0][l] << "\" with line " << rt;
      }
    }
    EXPECT_EQ(stats_.DiffCount(), flagged);
  }
}

}  // namespace

namespace {

// The right line that the compare puts beside left line l, or "" for none.
std::string PairedWith(const AlignedRows& rows, const CompactLines (&side)[2], int32_t l) {
  for (const RowPair& r : rows.Rows)
    if (r.Line[0] == l)
      return r.Line[1] == kNoLine ? std::string() : std::string(side[1][r.Line[1]]);
  return {};
}

}  // namespace

// "Ignore case" reaches the pairing of changed lines: a line that differs
// from its new form in case only (and a word) is set beside it, not beside an
// unrelated line that came first; with case counted it is not.
TEST_F(CompareText, IgnoreCaseReachesTheChangedLinePairing) {
  CompactLines side[2];
  for (const char* s : {"same", "THE QUICK BROWN FOX", "end"}) side[0].Add(s);
  for (const char* s : {"same", "zz 1234567", "the quick brown fox jumps", "end"}) side[1].Add(s);
  for (bool ignoreCase : {true, false}) {
    SCOPED_TRACE(ignoreCase);
    Settings.TextIgnoreCase = ignoreCase;
    AlignedRows rows;
    ASSERT_EQ(comparer_.Compare(LineSource{{&side[0], &side[1]}}, side[0].Count(), side[1].Count(),
                                FilePairOptionsOf(Settings).Lines, nullptr, rows, stats_),
              TextCompareResult::Done);
    EXPECT_EQ(PairedWith(rows, side, 1) == "the quick brown fox jumps", ignoreCase)
        << PairedWith(rows, side, 1);
  }
}
