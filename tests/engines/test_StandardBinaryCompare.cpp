/*
 * Tests the standard binary compare, which lines up the hex-dump lines of two files by putting
 * filler rows opposite lines found on one side only. The fixture writes each side's bytes to a
 * temporary file and reads them back through the file layer as 16-byte dump lines into the shared
 * Lines, SideLineCount and LineCount globals. It then runs RunStandardBinaryCompare and checks
 * which rows became FillerRec. SetUp saves Settings and fixes the match length and shift window;
 * TearDown restores them and clears both panes, so each test starts alike. ExpectAllLinesKept
 * proves that the non-filler lines are still the originals, in order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engines/EnhancedBinaryCompare.h"
#include "engines/StandardBinaryCompare.h"
#include "foundation/FileKind.h"
#include "foundation/LastError.h"
#include "foundation/LineFile.h"
#include "foundation/Settings.h"
#include "foundation/ViewModel.h"

namespace fs = std::filesystem;

namespace {

class StandardBinaryCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps this folder apart from that of another test process running at the same
    // time.
    dir_ = fs::temp_directory_path() / ("tarvik_comparebinstd_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    InitViewData();
    saved_ = Settings;
    Settings.BinaryMatchChars = 32;
    // Resynchronisation looks at most 20 lines ahead; ScatteredShiftsOnBothSides inserts exactly
    // 20 lines, and ExtraDataBeyondTheSearchIsNotResynchronised inserts 25.
    Settings.BinaryShiftLines = 20;
    // Sixteen bytes per line: 1000 bytes give 63 lines (62 full, one of 8 bytes), 1600 give 100.
    ffSetHexBytesPerLine(16);
  }
  void TearDown() override {
    Settings = saved_;
    for (int side = 1; side <= 2; ++side) ClearPane(side, true);
    fs::remove_all(dir_);
  }

  // Loads the bytes as hex-dump lines through the file layer, as the loader does.
  std::vector<std::string> Load(int side, const std::string& bytes) {
    const fs::path p = dir_ / ("side" + std::to_string(side));
    std::ofstream(p, std::ios::binary) << bytes;
    const int slot = ffOpen(p.string(), 0);
    EXPECT_LT(slot, 3);
    ffSetSlotKind(slot, fkBinary);
    std::vector<std::string> texts;
    std::string line;
    int count = 0;
    do {
      ffReadLn(slot, line);
      // An empty line ends the dump, so an empty file loads zero lines, which
      // ShorterSideAndEmptySide relies on.
      if (line.empty()) break;
      ViewEntry* rec = NewViewEntry();
      rec->Text = line;
      // Entry numbers are 1-based while rows are 0-based.
      rec->Number = count + 1;
      Lines[side][count++] = rec;
      texts.push_back(line);
    } while (ffLastError == 0);
    ffClose(slot);
    SideLineCount[side] = count;
    LineCount = std::max(SideLineCount[1], SideLineCount[2]);
    return texts;
  }

  // Loads both sides and runs the compare; returns the original lines.
  void Run(const std::string& left, const std::string& right) {
    orig_[1] = Load(1, left);
    orig_[2] = Load(2, right);
    RunStandardBinaryCompare(StandardBinaryOptionsOf(Settings), status_, cancel_);
  }

  static bool IsFiller(int side, int row) { return Lines[side][row] == FillerRec; }
  static const std::string& Text(int side, int row) { return Lines[side][row]->Text; }

  // No line is lost or reordered, and the row counts add up.
  void ExpectAllLinesKept() {
    for (int side = 1; side <= 2; ++side) {
      std::vector<std::string> kept;
      for (int row = 0; row < SideLineCount[side]; ++row)
        if (!IsFiller(side, row)) kept.push_back(Text(side, row));
      EXPECT_EQ(kept, orig_[side]) << "side " << side;
      // The row just past each side's last line must hold FillerRec, so the compare has to keep
      // both arrays terminated after inserting fillers.
      EXPECT_EQ(Lines[side][SideLineCount[side]], FillerRec);
    }
    EXPECT_EQ(LineCount, std::max(SideLineCount[1], SideLineCount[2]));
  }

  int FillerRows(int side) const {
    int n = 0;
    for (int row = 0; row < SideLineCount[side]; ++row) n += IsFiller(side, row);
    return n;
  }

  // Rows where both sides hold a line and the lines differ.
  int DifferentPairs() const {
    int n = 0;
    for (int row = 0; row < std::min(SideLineCount[1], SideLineCount[2]); ++row)
      n += !IsFiller(1, row) && !IsFiller(2, row) && Text(1, row) != Text(2, row);
    return n;
  }

  fs::path dir_;
  ProgramSettings saved_;
  std::vector<std::string> orig_[3];
  CompareStatusCallbacks status_;
  CompareCancel cancel_;
};

std::string Random(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  // Only the low 8 bits of each draw are kept, so any byte value can occur and a seed gives the
  // same data on every run.
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

}  // namespace

TEST_F(StandardBinaryCompareTest, IdenticalDumpsGetNoFillers) {
  const std::string data = Random(1000, 1);
  Run(data, data);
  EXPECT_EQ(SideLineCount[1], 63);
  EXPECT_EQ(SideLineCount[2], 63);
  EXPECT_EQ(FillerRows(1) + FillerRows(2), 0);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, ExtraWholeLinesAtTheStartAreFacedByFillers) {
  const std::string data = Random(1600, 2);
  const std::string extra = Random(48, 3);
  struct Case {
    bool extraRight;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraRight);
    Run(c.extraRight ? data : extra + data, c.extraRight ? extra + data : data);
    // Fillers go on the side without the 48 extra bytes: 3 rows opposite the 3 extra lines, then
    // 100 + 3 = 103 rows on each side.
    const int filled = c.extraRight ? 1 : 2;
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(IsFiller(filled, row)) << row;
    EXPECT_FALSE(IsFiller(filled, 3));
    EXPECT_EQ(SideLineCount[1], 103);
    EXPECT_EQ(SideLineCount[2], 103);
    EXPECT_EQ(DifferentPairs(), 0);
    ExpectAllLinesKept();
    // Clearing between cases lets the next Load start from empty rows.
    for (int side = 1; side <= 2; ++side) ClearPane(side, false);
  }
}

TEST_F(StandardBinaryCompareTest, ScatteredShiftsOnBothSides) {
  // Whole lines inserted on either side at several places, one byte changed.
  std::string left, right;
  const std::string base = Random(16 * 400, 4);
  for (int i = 0; i < 400; ++i) {
    const std::string line = base.substr(16 * i, 16);
    if (i == 50) right += Random(32, 5);
    if (i == 120) left += Random(16 * 5, 6);
    if (i == 200) right += Random(16 * 20, 7);  // as far as a search looks
    if (i == 398) left += Random(16, 8);        // near the end
    left += line;
    right += (i == 300) ? "x" + line.substr(1) : line;
  }
  Run(left, right);
  EXPECT_EQ(FillerRows(1), 22);
  EXPECT_EQ(FillerRows(2), 6);
  EXPECT_EQ(DifferentPairs(), 1);  // the changed byte
  EXPECT_EQ(SideLineCount[1], SideLineCount[2]);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, InsertionNearTheEnd) {
  const std::string data = Random(16 * 30, 9);
  // The right file has one line more before its last line; the last left line
  // is a full line too, so it matches on its own.
  Run(data, data.substr(0, 16 * 29) + Random(16, 10) + data.substr(16 * 29));
  // Left row 29 faces the inserted line, which moves the left's last line down to row 30, opposite
  // its copy.
  EXPECT_TRUE(IsFiller(1, 29));
  EXPECT_EQ(Text(1, 30), Text(2, 30));
  EXPECT_EQ(SideLineCount[1], 31);
  EXPECT_EQ(DifferentPairs(), 0);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, ExtraDataBeyondTheSearchIsNotResynchronised) {
  const std::string data = Random(16 * 60, 11);
  Run(data, Random(16 * 25, 12) + data);  // 25 lines > BinaryShiftLines
  EXPECT_EQ(FillerRows(1) + FillerRows(2), 0);
  EXPECT_EQ(SideLineCount[1], 60);
  EXPECT_EQ(SideLineCount[2], 85);
  // With no resynchronisation, the 60 left lines pair with the first 60 right lines, which are
  // offset by 25 lines, so none agree.
  EXPECT_EQ(DifferentPairs(), 60);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, MatchCharsDecidesWhatCountsAsAgreement) {
  // After 3 extra lines only 5 lines (320 characters) agree before a change.
  const std::string agreed = Random(16 * 5, 13);
  const std::string left = agreed + Random(16 * 40, 14);
  const std::string right = Random(48, 15) + agreed + Random(16 * 40, 16);
  struct Case {
    int matchChars;
    int fillers;
  } cases[] = {
      {32, 3},  {320, 3},  // 320 is one of the windows (640, 320)
      {400, 0},            // then only 640 is tried
      {700, 0},            // above 640: only 640 is tried
      {1, 3},              // small values end the window loop too
      {0, 3},   {-5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matchChars);
    Settings.BinaryMatchChars = c.matchChars;
    // Only the match length changes between cases; 3 fillers means the 3 extra right lines were
    // matched up.
    Run(left, right);
    EXPECT_EQ(FillerRows(1), c.fillers);
    ExpectAllLinesKept();
    for (int side = 1; side <= 2; ++side) ClearPane(side, false);
  }
}

TEST_F(StandardBinaryCompareTest, ShorterSideAndEmptySide) {
  const std::string data = Random(16 * 10, 17);
  Run(data, data.substr(0, 16 * 6));
  EXPECT_EQ(FillerRows(1) + FillerRows(2), 0);
  EXPECT_EQ(LineCount, 10);
  ExpectAllLinesKept();
  for (int side = 1; side <= 2; ++side) ClearPane(side, false);

  // An empty left loads zero lines; the right's 10 lines face nothing and need no filler.
  Run("", data);
  EXPECT_EQ(SideLineCount[1], 0);
  EXPECT_EQ(LineCount, 10);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, ProgressAndAbort) {
  std::vector<std::int64_t> steps;
  std::int64_t total = -1;
  status_.StartProgress = [&](std::int64_t t) { total = t; };
  status_.StepProgress = [&](std::int64_t p) {
    steps.push_back(p);
    // The stop is requested from inside the progress callback, so the compare has to check it
    // between steps.
    if (p >= 256) cancel_.Request(CompareStop::User);
  };
  const std::string data = Random(16 * 4000, 18);
  // Unrelated files: every row is a failed resynchronisation.
  Run(data, Random(16 * 4000, 19));
  EXPECT_EQ(total, 4000);
  ASSERT_FALSE(steps.empty());
  // Even after a stop, progress is reported up to the total.
  EXPECT_EQ(steps.back(), 4000);
  EXPECT_LT(steps.size(), 10u);  // stopped soon after row 256, not run to the end
  ExpectAllLinesKept();

  // The owner clears the flag before the next run.
  status_ = {};
  cancel_.Clear();
  for (int side = 1; side <= 2; ++side) ClearPane(side, false);
  const std::string extra = Random(16, 20);
  Run(data, extra + data);
  // The extra line is found, so the earlier stop request no longer applies once Clear has run.
  EXPECT_EQ(FillerRows(1), 1);
}

TEST_F(StandardBinaryCompareTest, FillersPastTheSlotLimitLoseNoLine) {
  // Short lines made directly, so that a million of them stay cheap.
  Settings.BinaryMatchChars = 10;
  // Each side gets MaxTextLines rows, and GrowLineSlots makes room for them; the 10 fillers must
  // push the left past that count.
  const int n = MaxTextLines;
  GrowLineSlots(n);
  char buf[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%011d", i);
    ViewEntry* rec = NewViewEntry();
    rec->Text = buf;
    Lines[1][i] = rec;
    // The right holds left line i at row i + 10, so the last 10 left lines have no copy and right
    // rows 0 to 9 are new lines.
    if (i + 10 < n) {
      ViewEntry* copy = NewViewEntry();
      copy->Text = buf;
      Lines[2][i + 10] = copy;
    }
  }
  for (int i = 0; i < 10; ++i) {
    ViewEntry* rec = NewViewEntry();
    rec->Text = "extra" + std::to_string(i);
    Lines[2][i] = rec;
  }
  // The counts are set by hand because Load is not used here.
  SideLineCount[1] = SideLineCount[2] = n;
  LineCount = n;
  RunStandardBinaryCompare(StandardBinaryOptionsOf(Settings), status_, cancel_);
  // The left grows 10 rows beyond MaxTextLines and must still end with the FillerRec terminator at
  // row n + 10.
  EXPECT_EQ(SideLineCount[1], n + 10);
  EXPECT_EQ(SideLineCount[2], n);
  EXPECT_EQ(LineCount, n + 10);
  EXPECT_TRUE(IsFiller(1, 9));
  std::snprintf(buf, sizeof buf, "%011d", n - 1);
  EXPECT_EQ(Text(1, n + 9), buf);  // the last left line is kept
  EXPECT_EQ(Text(1, n - 1), Text(2, n - 1));
  EXPECT_EQ(Lines[1][n + 10], FillerRec);
  for (int side = 1; side <= 2; ++side) ClearPane(side, false);
}

TEST_F(StandardBinaryCompareTest, AShiftedHexPairLinesUpAgain) {
  const std::string data = Random(16 * 40, 21);
  orig_[1] = Load(1, data);
  orig_[2] = Load(2, Random(32, 22) + data);
  RunStandardBinaryCompare(StandardBinaryOptionsOf(Settings), status_, cancel_);
  // The 32 extra bytes are 2 whole lines, so the left gets 2 fillers and every pair after them
  // agrees.
  EXPECT_EQ(FillerRows(1), 2);
  EXPECT_EQ(DifferentPairs(), 0);
  ExpectAllLinesKept();
}
