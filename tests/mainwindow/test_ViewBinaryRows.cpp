// The binary compares' results put into the view data, as the file pair
// session shows them: the rendered rows of the enhanced compare, the fillers
// of the standard one, and the view data's record ownership around both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/ByteDiff.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"
#include "foundation/files/LineFile.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/ViewBinaryRows.h"

namespace fs = std::filesystem;

namespace {

class ViewBinaryRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_viewbinrows_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    InitViewData();
    live_ = LiveViewEntryCount();
    saved_ = Settings;
    Settings = ProgramSettings{};
    ffSetHexBytesPerLine(16);
  }
  void TearDown() override {
    for (int side = 1; side <= 2; ++side) ClearPane(side, true);
    // Every record the rows were given went back: none lost, none shared.
    EXPECT_EQ(LiveViewEntryCount(), live_);
    Settings = saved_;
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  EnhancedBinaryResult CompareFiles(const std::string& a, const std::string& b,
                                    EnhancedBinaryOptions options = {}) {
    return CompareViewBinaryFiles(engine_, Write("a.bin", a), Write("b.bin", b), options, {},
                                  cancel_);
  }

  // Loads the bytes as hex-dump lines through the file layer, as the loader does.
  std::vector<std::string> Load(int side, const std::string& bytes) {
    const int slot = ffOpen(Write("side" + std::to_string(side), bytes), 0);
    EXPECT_LT(slot, 3);
    ffSetSlotKind(slot, fkBinary);
    std::vector<std::string> texts;
    std::string line;
    int count = 0;
    do {
      ffReadLn(slot, line);
      if (line.empty()) break;
      ViewEntry* rec = NewViewEntry();
      rec->Text = line;
      rec->Number = count + 1;
      if (static_cast<std::size_t>(count) + 1 >= Lines[side].size()) GrowLineSlots(count + 1);
      Lines[side][count++] = rec;
      texts.push_back(line);
    } while (ffLastError == 0);
    ffClose(slot);
    SideLineCount[side] = count;
    LineCount = std::max(SideLineCount[1], SideLineCount[2]);
    return texts;
  }

  static bool IsFiller(int side, int row) { return Lines[side][row] == FillerRec; }

  // The side's lines in row order, fillers left out; the slot behind the last
  // row holds the filler.
  static std::vector<std::string> KeptLines(int side) {
    std::vector<std::string> kept;
    for (int row = 0; row < SideLineCount[side]; ++row)
      if (!IsFiller(side, row)) kept.push_back(Lines[side][row]->Text.str());
    EXPECT_TRUE(IsFiller(side, SideLineCount[side])) << "side " << side;
    return kept;
  }

  static std::string Random(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
  }

  fs::path dir_;
  ProgramSettings saved_;
  std::size_t live_ = 0;
  ByteDiff engine_;
  CompareCancel cancel_;
};

}  // namespace

TEST_F(ViewBinaryRowsTest, EnhancedRowsFillBothSides) {
  // 40 bytes against the same with one byte inserted at the front: three rows,
  // the first one differs.
  std::string data;
  for (int i = 0; i < 40; ++i) data.push_back(static_cast<char>('A' + i % 26));
  const std::string right = "#" + data;
  const EnhancedBinaryResult result = CompareFiles(data, right);
  EXPECT_TRUE(result.Rows.empty());  // moved into the view
  EXPECT_EQ(result.DiffLines, 1);
  ASSERT_EQ(LineCount, 3);
  for (int side = 1; side <= 2; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(SideLineCount[side], 3);
    EXPECT_EQ(MaxLineLen[side], 63);
    EXPECT_EQ(Lines[side][0]->Differs, 1);
    EXPECT_EQ(Lines[side][0]->Mark, 2);
    for (int row = 1; row < 3; ++row) {
      EXPECT_EQ(Lines[side][row]->Differs, 0);
      EXPECT_EQ(Lines[side][row]->Mark, 0);
      EXPECT_EQ(Lines[side][row]->Status, esOK);
    }
    EXPECT_TRUE(IsFiller(side, 3));
  }
  EXPECT_EQ(Lines[1][0]->Text.view().substr(0, 8),
            std::string(EbcFillerUtf8) + EbcFillerUtf8 + " 41 ");
  EXPECT_EQ(Lines[2][0]->Text.view().substr(0, 6), "23 41 ");
  EXPECT_EQ(Lines[1][2]->Number, 31);  // each side's offsets
  EXPECT_EQ(Lines[2][2]->Number, 32);

  // A second compare replaces the rows; one with a side that cannot be read
  // leaves both sides empty.
  CompareFiles(data, data, {1, false});
  EXPECT_EQ(LineCount, 40);
  EXPECT_EQ(MaxLineLen[2], 3);
  EXPECT_EQ(Lines[2][39]->Number, 40);
  const EnhancedBinaryResult failed = CompareViewBinaryFiles(engine_, (dir_ / "none").string(),
                                                             Write("b.bin", data), {}, {}, cancel_);
  EXPECT_EQ(failed.DiffLines, -1);
  EXPECT_EQ(LineCount, 0);
  for (int side = 1; side <= 2; ++side) {
    EXPECT_EQ(SideLineCount[side], 0);
    EXPECT_TRUE(IsFiller(side, 0));
  }
}

TEST_F(ViewBinaryRowsTest, EnhancedAbortLineIsAPlainRowOnBothSides) {
  cancel_.Request(CompareStop::User);  // before the engine starts: nothing rendered
  CompareFiles("ABC", "ABD");
  ASSERT_EQ(LineCount, 1);
  for (int side = 1; side <= 2; ++side) {
    EXPECT_EQ(SideLineCount[side], 1);
    EXPECT_EQ(Lines[side][0]->Text, "==> Aborted by User <==");
    EXPECT_EQ(Lines[side][0]->Number, 0);
    EXPECT_EQ(Lines[side][0]->Status, esOK);
    EXPECT_EQ(Lines[side][0]->Mark, 0);
  }
}

TEST_F(ViewBinaryRowsTest, FillersMoveTheLoadedLinesDownOnBothSides) {
  // Two whole lines more at the front of the right file, three more in the
  // middle of the left one: more rows than either side has lines, and more
  // than the slots that a run which starts small has after loading.
  InitLineViewData(8);
  const std::string data = Random(16 * 20, 21);
  const std::string left = data.substr(0, 16 * 10) + Random(48, 23) + data.substr(16 * 10);
  const std::vector<std::string> orig[3] = {{}, Load(1, left), Load(2, Random(32, 22) + data)};
  ASSERT_EQ(SideLineCount[1], 23);
  ASSERT_EQ(SideLineCount[2], 22);
  ASSERT_LT(Lines[1].size(), 26u);
  AlignViewHexLines(StandardBinaryOptionsOf(Settings), {}, cancel_);
  EXPECT_EQ(SideLineCount[1], 25);
  EXPECT_EQ(SideLineCount[2], 25);
  EXPECT_EQ(LineCount, 25);
  EXPECT_GE(LineSel[2].size(), 26u);  // the selection bytes grow beside the slots
  for (int row = 0; row < 25; ++row) {
    const bool leftFiller = row < 2, rightFiller = row >= 12 && row < 15;
    EXPECT_EQ(IsFiller(1, row), leftFiller) << row;
    EXPECT_EQ(IsFiller(2, row), rightFiller) << row;
    if (!leftFiller && !rightFiller) {
      EXPECT_EQ(Lines[1][row]->Text, Lines[2][row]->Text) << row;
    }
  }
  EXPECT_EQ(KeptLines(1), orig[1]);
  EXPECT_EQ(KeptLines(2), orig[2]);
  EXPECT_EQ(Lines[1][2]->Number, 1);  // the records moved, not copies of them
}

TEST_F(ViewBinaryRowsTest, FillersPastTheSlotLimitLoseNoLine) {
  // Short lines made directly, so that a million of them stay cheap.
  Settings.BinaryMatchChars = 10;
  const int n = MaxTextLines;
  GrowLineSlots(n);
  char buf[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%011d", i);
    ViewEntry* rec = NewViewEntry();
    rec->Text = buf;
    Lines[1][i] = rec;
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
  SideLineCount[1] = SideLineCount[2] = n;
  LineCount = n;
  AlignViewHexLines(StandardBinaryOptionsOf(Settings), {}, cancel_);
  EXPECT_EQ(SideLineCount[1], n + 10);
  EXPECT_EQ(SideLineCount[2], n);
  EXPECT_EQ(LineCount, n + 10);
  EXPECT_TRUE(IsFiller(1, 9));
  std::snprintf(buf, sizeof buf, "%011d", n - 1);
  EXPECT_EQ(Lines[1][n + 9]->Text, buf);  // the last left line is kept
  EXPECT_EQ(Lines[1][n - 1]->Text, Lines[2][n - 1]->Text);
  EXPECT_EQ(Lines[1][n + 10], FillerRec);
}
