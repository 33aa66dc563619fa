#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/compare/StandardBinaryCompare.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"
#include "foundation/files/LineFile.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/CompactLines.h"

namespace fs = std::filesystem;

namespace {

class StandardBinaryCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_comparebinstd_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    saved_ = Settings;
    Settings.BinaryMatchChars = 32;
    Settings.BinaryShiftLines = 20;
    ffSetHexBytesPerLine(16);
  }
  void TearDown() override {
    Settings = saved_;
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
    lines_[side].Clear();
    do {
      ffReadLn(slot, line);
      if (line.empty()) break;
      lines_[side].Add(line);
      texts.push_back(line);
    } while (ffLastError == 0);
    ffClose(slot);
    return texts;
  }

  // Loads both sides and runs the compare; keeps the original lines.
  void Run(const std::string& left, const std::string& right) {
    orig_[1] = Load(1, left);
    orig_[2] = Load(2, right);
    const LineSource source{{&lines_[1], &lines_[2]}};
    aligned_ = StandardBinaryCompare(source, lines_[1].Count(), lines_[2].Count(),
                                     StandardBinaryOptionsOf(Settings), status_, cancel_);
  }

  const HexSideAlignment& Side(int side) const { return aligned_.Side[side - 1]; }
  int Rows(int side) const { return Side(side).Rows; }
  bool IsFiller(int side, int row) const { return Side(side).LineOf(row) < 0; }
  const std::string& Text(int side, int row) const { return orig_[side][Side(side).LineOf(row)]; }

  // No line is lost or reordered, and the row counts add up.
  void ExpectAllLinesKept() {
    for (int side = 1; side <= 2; ++side) {
      std::vector<std::string> kept;
      for (int row = 0; row < Rows(side); ++row)
        if (!IsFiller(side, row)) kept.push_back(Text(side, row));
      EXPECT_EQ(kept, orig_[side]) << "side " << side;
      EXPECT_EQ(Side(side).Lines, static_cast<int>(orig_[side].size()));
    }
    EXPECT_EQ(aligned_.RowCount(), std::max(Rows(1), Rows(2)));
  }

  int FillerRows(int side) const {
    int n = 0;
    for (int row = 0; row < Rows(side); ++row) n += IsFiller(side, row);
    return n;
  }

  // Rows where both sides hold a line and the lines differ.
  int DifferentPairs() const {
    int n = 0;
    for (int row = 0; row < std::min(Rows(1), Rows(2)); ++row)
      n += !IsFiller(1, row) && !IsFiller(2, row) && Text(1, row) != Text(2, row);
    return n;
  }

  fs::path dir_;
  ProgramSettings saved_;
  CompactLines lines_[3];
  std::vector<std::string> orig_[3];
  HexAlignment aligned_;
  CompareStatusCallbacks status_;
  CompareCancel cancel_;
};

std::string Random(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

}  // namespace

TEST_F(StandardBinaryCompareTest, IdenticalDumpsGetNoFillers) {
  const std::string data = Random(1000, 1);
  Run(data, data);
  EXPECT_EQ(Rows(1), 63);
  EXPECT_EQ(Rows(2), 63);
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
    const int filled = c.extraRight ? 1 : 2;
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(IsFiller(filled, row)) << row;
    EXPECT_FALSE(IsFiller(filled, 3));
    EXPECT_EQ(Rows(1), 103);
    EXPECT_EQ(Rows(2), 103);
    EXPECT_EQ(DifferentPairs(), 0);
    ExpectAllLinesKept();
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
  EXPECT_EQ(Rows(1), Rows(2));
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, InsertionNearTheEnd) {
  const std::string data = Random(16 * 30, 9);
  // The right file has one line more before its last line; the last left line
  // is a full line too, so it matches on its own.
  Run(data, data.substr(0, 16 * 29) + Random(16, 10) + data.substr(16 * 29));
  EXPECT_TRUE(IsFiller(1, 29));
  EXPECT_EQ(Text(1, 30), Text(2, 30));
  EXPECT_EQ(Rows(1), 31);
  EXPECT_EQ(DifferentPairs(), 0);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, ExtraDataBeyondTheSearchIsNotResynchronised) {
  const std::string data = Random(16 * 60, 11);
  Run(data, Random(16 * 25, 12) + data);  // 25 lines > BinaryShiftLines
  EXPECT_EQ(FillerRows(1) + FillerRows(2), 0);
  EXPECT_EQ(Rows(1), 60);
  EXPECT_EQ(Rows(2), 85);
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
    Run(left, right);
    EXPECT_EQ(FillerRows(1), c.fillers);
    ExpectAllLinesKept();
  }
}

TEST_F(StandardBinaryCompareTest, ShorterSideAndEmptySide) {
  const std::string data = Random(16 * 10, 17);
  Run(data, data.substr(0, 16 * 6));
  EXPECT_EQ(FillerRows(1) + FillerRows(2), 0);
  EXPECT_EQ(aligned_.RowCount(), 10);
  ExpectAllLinesKept();

  Run("", data);
  EXPECT_EQ(Rows(1), 0);
  EXPECT_EQ(aligned_.RowCount(), 10);
  ExpectAllLinesKept();
}

TEST_F(StandardBinaryCompareTest, ProgressAndAbort) {
  std::vector<std::int64_t> steps;
  std::int64_t total = -1;
  status_.StartProgress = [&](std::int64_t t) { total = t; };
  status_.StepProgress = [&](std::int64_t p) {
    steps.push_back(p);
    if (p >= 256) cancel_.Request(CompareStop::User);
  };
  const std::string data = Random(16 * 4000, 18);
  // Unrelated files: every row is a failed resynchronisation.
  Run(data, Random(16 * 4000, 19));
  EXPECT_EQ(total, 4000);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), 4000);
  EXPECT_LT(steps.size(), 10u);  // stopped soon after row 256, not run to the end
  ExpectAllLinesKept();

  // The owner clears the flag before the next run.
  status_ = {};
  cancel_.Clear();
  const std::string extra = Random(16, 20);
  Run(data, extra + data);
  EXPECT_EQ(FillerRows(1), 1);
}

TEST_F(StandardBinaryCompareTest, AShiftedHexPairLinesUpAgain) {
  const std::string data = Random(16 * 40, 21);
  Run(data, Random(32, 22) + data);
  EXPECT_EQ(FillerRows(1), 2);
  EXPECT_EQ(DifferentPairs(), 0);
  ExpectAllLinesKept();
}
