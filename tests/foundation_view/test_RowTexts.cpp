/*
 * Checks the texts the view shows for each row: the info column of size, time and attributes under
 * each settings layout, status prefixes, tree-view names, names with line breaks, the line-number
 * and hex-offset columns, and size texts. The fixture sets the time zone to UTC, so formatted
 * times come out the same on any machine, and it resets the folder view before each test. Teardown
 * resets the view data and settings and expects no view entry left alive. MakeLines fills both
 * sides with numbered lines, so row k shows slot k on both sides.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ViewModelTestTree.h"
#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

namespace {

// Eight blanks: GetLineNumberText returns this for a filler slot or a Number of -1, whatever
// LineNumWidth is, as the widths 3, 5 and 8 in LineNumbersAndFillers show.
const std::string kEight(8, ' ');
// 2020-01-02 03:04:05 UTC as a FILETIME.
constexpr std::int64_t kTime = (1577934245LL + 11644473600LL) * 10000000LL;

// The settings reach the column only after UpdateInfoColumnWidth recomputes InfoLayout and
// InfoColWidth, so every layout change in these tests goes through here.
void SetInfo(bool size, bool time, bool attr) {
  Settings.FolderShowSize = size;
  Settings.FolderShowTime = time;
  Settings.FolderShowAttributes = attr;
  UpdateInfoColumnWidth();
}

class RowTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // FileTimeToStr formats in the local zone, and UTC makes its text independent of the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    ResetFolderView(false);
    HexPair = false;
  }
  void TearDown() override {
    InitViewData();
    FolderView = false;
    HexPair = false;
    Settings = ProgramSettings{};
    // InitViewData must have given back every record the test took with NewViewEntry; a count
    // above zero is a leak.
    EXPECT_EQ(LiveViewEntryCount(), 0u);
  }

  // Lines numbered from `first` on both sides, shown through an identity map.
  static void MakeLines(int count, int first = 1) {
    FolderView = false;
    for (int s = 0; s < count; ++s) {
      for (int side = 1; side <= 2; ++side) {
        Lines[side][s] = NewViewEntry();
        Lines[side][s]->Number = first + s;
        Lines[side][s]->Text = "line " + std::to_string(s);
      }
    }
    LineCount = count;
    // vfAll keeps every line, so row s shows slot s.
    BuildLineRowMap(vfAll);
  }
};

TEST_F(RowTexts, InfoColumnLayouts) {
  MakeTree({{"dir/file.txt"}});
  Entries[1][0]->Size = 1234567;
  Entries[1][0]->Time = kTime;
  Entries[1][0]->Attr = 1;
  // The size is right-aligned with dot thousands separators: seven digits become 1.234.567 after
  // five blanks, 20 characters with the unit.
  const std::string size = "     1.234.567 Bytes";
  const std::string time = FileTimeToStr(kTime);
  ASSERT_EQ(time.size(), 19u);
  const std::string attr = AttrToStr(1);
  ASSERT_EQ(attr.size(), 5u);
  struct Case {
    bool s, t, a;
    int width;
    std::string text;
  } cases[] = {
      {false, false, false, 2, " "},
      {true, false, false, 23, size + "  "},
      {false, true, false, 23, " " + time + "  "},
      {true, true, false, 43, size + " " + time + "  "},
      {false, false, true, 8, attr + "  "},
      {true, false, true, 28, size + attr + "  "},
      {false, true, true, 28, " " + time + attr + "  "},
      {true, true, true, 48, size + " " + time + attr + "  "},
  };
  // InfoLayout is a bit set, with size 1, time 2 and attributes 4, so size with attributes gives
  // 5. The text is one shorter than InfoColWidth; with all three, 20 + 1 + 19 + 5 + 2 = 47 and the
  // width is 48.
  for (const Case& c : cases) {
    SetInfo(c.s, c.t, c.a);
    EXPECT_EQ(InfoLayout, (c.s ? 1 : 0) + (c.t ? 2 : 0) + (c.a ? 4 : 0));
    EXPECT_EQ(InfoColWidth, c.width);
    const std::string text = GetInfoText(1, 0);
    EXPECT_EQ(text, c.text) << "layout " << InfoLayout;
    EXPECT_EQ(static_cast<int>(text.size()) + 1, c.width) << "layout " << InfoLayout;
  }
}

TEST_F(RowTexts, ListRowsShowStatusOrInfoThenTheName) {
  MakeTree({{"a", true},
            {"a/x.txt", false, true, esOK, esFileNotFound},
            {"a/y", false, false, esOK, esPathNotFound}});
  SetInfo(false, false, false);
  BuildFolderRowMap();
  EXPECT_EQ(GetRowText(1, 0), " a/x.txt");
  SetInfo(true, true, true);
  const std::string missing = GetRowText(2, 0);
  // With all three columns the text is 47 characters wide, so the 17-character status is padded
  // with 30 blanks before the name.
  EXPECT_EQ(missing, " File not found: " + std::string(47 - 17, ' ') + "a/x.txt");
  EXPECT_EQ(GetRowText(2, 1).substr(0, 18), " Path not found:  ");

  struct Case {
    EntryStatus status;
    std::string text;
  } statuses[] = {{esOK, " "},
                  {esDeleted, " Deleted: "},
                  {esFileNotFound, " File not found: "},
                  {esPathNotFound, " Path not found: "},
                  {esReadError, " File read error: "},
                  {esOpenError, " File open error: "},
                  {esFolder, " "},
                  {esInfo, " "},
                  {9, " "}};
  // Statuses that report no problem, and the out-of-range value 9, fall back to a single blank,
  // like esOK.
  for (const Case& c : statuses) {
    Entries[2][2]->Status = c.status;
    EXPECT_EQ(GetStatusText(2, 2), c.text) << int(c.status);
  }
  // A status text longer than the column is not cut.
  SetInfo(false, false, true);
  Entries[2][2]->Status = esFileNotFound;
  // The attributes-only layout is 8 wide, yet the 17-character status comes whole.
  EXPECT_EQ(GetInfoText(2, 2), " File not found: ");
}

TEST_F(RowTexts, TreeRowsShowTheLastComponent) {
  MakeTree({{"a", true},
            {"a/b", true},
            {"a/b/\xC2\xA0xname.txt", false, false, esOK, esReadError},
            {"a/b/", false}});
  Settings.FolderTreeView = true;
  BuildFolderRowMap();
  // ExpandAllFolders opens both folders, and only then do all four entries become rows.
  ExpandAllFolders();
  ASSERT_EQ(FolderRowCount, 4);
  EXPECT_EQ(GetRowText(1, 0), " a");
  EXPECT_EQ(GetRowText(1, 1), " b");
  // The indentation pair stays, second after the status text's blank.
  EXPECT_EQ(GetRowText(1, 2), " \xC2\xA0xname.txt");
  EXPECT_EQ(GetRowText(2, 2), " File read error: \xC2\xA0xname.txt");
  // A name ending in a separator has an empty last component, and its row shows the whole path
  // instead.
  EXPECT_EQ(GetRowText(1, 3), " a/b/");
  // The name getters return the full relative path, not the shown component.
  EXPECT_EQ(GetEntryName(1, 2), "a/b/\xC2\xA0xname.txt");
  EXPECT_EQ(GetEntryNameByIndex(1, 0), "a");
  EXPECT_EQ(GetRowName(1, 1), "a/b");
}

TEST_F(RowTexts, ANameWithALineBreakIsOneRow) {
  // The row shows the break as U+FFFD and its hex digits; the name itself,
  // which file commands use, keeps it.
  MakeTree({{"a\nb.txt"}, {"c\rd"}});
  SetInfo(false, false, false);
  for (bool tree : {false, true}) {
    Settings.FolderTreeView = tree;
    BuildFolderRowMap();
    // Each name stays one row in both the list and the tree layout; the break does not split it
    // into two rows.
    ASSERT_EQ(FolderRowCount, 2);
    EXPECT_EQ(GetRowText(1, 0),
              " a\xEF\xBF\xBD"
              "0Ab.txt")
        << tree;
    EXPECT_EQ(GetRowText(1, 1),
              " c\xEF\xBF\xBD"
              "0Dd")
        << tree;
    EXPECT_EQ(GetEntryName(1, 0), "a\nb.txt") << tree;
  }
}

TEST_F(RowTexts, NumberColumnWidth) {
  struct Case {
    int lines;
    int width;
  } cases[] = {{0, 3}, {12, 3}, {999, 3}, {1000, 4}, {12345, 5}};
  for (const Case& c : cases) {
    InitViewData();
    MakeLines(c.lines);
    EXPECT_EQ(LineNumWidth, c.width) << c.lines << " lines";
  }
  // The width is at least 3 and grows with the digit count of the rows: 999 gives 3 and 1000 gives
  // 4, but nine digits still give 8.
  LineRowCount = 123456789;
  CalcLineNumberWidth();
  EXPECT_EQ(LineNumWidth, 8);

  // In the folder view the width follows FolderRowCount instead of the line rows: 12345 gives 5.
  FolderView = true;
  FolderRowCount = 12345;
  CalcLineNumberWidth();
  EXPECT_EQ(LineNumWidth, 5);
  FolderRowCount = 0;
}

TEST_F(RowTexts, HexOffsets) {
  HexPair = true;
  HexRows[1] = HexRows[2] = true;
  Settings.BinaryHexOffsets = true;
  FolderView = false;
  LineCount = 0;
  CalcLineNumberWidth();  // no lines: no slot before the first is read
  EXPECT_EQ(LineNumWidth, 4);

  // With both sides in hex, the width is the hex digit count of the largest offset, at least 4:
  // 0x1F00 fits in 4, and 0x123456 below needs 6.
  MakeLines(2, 0x1EF0);
  Lines[2][1]->Number = 0x1F00;
  CalcLineNumberWidth();
  EXPECT_EQ(LineNumWidth, 4);
  EXPECT_EQ(GetLineNumberText(2, 1), "1F00");
  Lines[1][0]->Number = 0x10;
  EXPECT_EQ(GetLineNumberText(1, 0), "0010");
  // A Number of -1 marks a slot without an offset and shows as the eight blanks.
  Lines[1][0]->Number = -1;
  EXPECT_EQ(GetLineNumberText(1, 0), kEight);
  EXPECT_EQ(GetRowNumber(1, 1), 2);  // the slot + 1

  Lines[2][1]->Number = 0x123456;
  CalcLineNumberWidth();
  EXPECT_EQ(LineNumWidth, 6);
  EXPECT_EQ(GetLineNumberText(2, 1), "123456");

  // Without hex offsets the row number is the stored Number itself, 0x123456, not the slot + 1.
  Settings.BinaryHexOffsets = false;
  EXPECT_EQ(GetRowNumber(2, 1), 0x123456);
}

// Hex rows on one side beside text lines on the other: each side numbers its
// own rows, the hex side by offsets from 0000, the text side by lines.
TEST_F(RowTexts, HexSideBesideATextSide) {
  HexPair = false;
  Settings.BinaryHexOffsets = true;
  MakeLines(12, 1);
  HexRows[1] = true;
  // The left side gets offsets 0, 16, up to 176; the last is formatted as 00B0 in the width of 4.
  for (int s = 0; s < 12; ++s) Lines[1][s]->Number = s * 16;
  CalcLineNumberWidth();
  EXPECT_EQ(LineNumWidth, 4);
  EXPECT_EQ(GetLineNumberText(1, 0), "0000");
  EXPECT_EQ(GetLineNumberText(1, 11), "00B0");
  EXPECT_EQ(GetRowNumber(1, 11), 12);  // the row, not the offset
  EXPECT_EQ(GetLineNumberText(2, 11), "  12");
  EXPECT_EQ(GetRowNumber(2, 11), 12);
}

TEST_F(RowTexts, LineNumbersAndFillers) {
  MakeLines(3);
  FreeEntryRange(1, 1, Lines[2]);  // a filler opposite line 2
  for (int width : {3, 5, 8}) {
    LineNumWidth = width;
    EXPECT_EQ(GetLineNumberText(2, 1), kEight);
    // Numbers are right-aligned to LineNumWidth, while the filler's text stays eight blanks at
    // every width.
    EXPECT_EQ(GetLineNumberText(1, 1), std::string(width - 1, ' ') + "2");
  }
  // Row -1 gives 0, not a number read from before the first slot.
  EXPECT_EQ(GetRowNumber(1, -1), 0);
  EXPECT_EQ(GetRowNumber(1, 2), 3);
  EXPECT_EQ(GetRowText(1, 2), "line 2");
  EXPECT_EQ(GetRowName(2, 2), "line 2");
  // Line rows have no size text.
  EXPECT_EQ(GetRowSizeText(1, 0), "");

  FolderView = true;
  FolderRowCount = 0;
  LineNumWidth = 4;
  // With FolderView on and no folder rows, row 6 still shows as 7, right-aligned in the width of
  // 4.
  EXPECT_EQ(GetLineNumberText(1, 6), "   7");
}

TEST_F(RowTexts, SizeTexts) {
  MakeTree({{"a", true}, {"a/x"}, {"a/y", false, false, esOK, esOpenError}, {"z"}});
  Settings.FolderTreeView = true;
  BuildFolderRowMap();
  ExpandAllFolders();
  // Sizes are 10 * (index + 1).
  EXPECT_EQ(GetRowSizeText(1, 0), "            50");
  // The left folder row totals its files, 20 + 30 = 50; the right one shows only 20, since a/y has
  // an open error there. A row with that error has no size text.
  EXPECT_EQ(GetRowSizeText(2, 0), "            20");
  EXPECT_EQ(GetRowSizeText(1, 1), "            20");
  EXPECT_EQ(GetRowSizeText(2, 2), "");
  Entries[1][3]->Size = 1234567;
  // Large sizes get dot separators here too, but no unit.
  EXPECT_EQ(GetRowSizeText(1, 3), "     1.234.567");
}

}  // namespace
