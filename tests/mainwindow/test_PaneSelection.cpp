#include <gtest/gtest.h>

#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/PaneSelection.h"
#include "tests/foundation_view/ViewModelTestTree.h"
#include "tests/mainwindow/support_LinePairs.h"

namespace {

void SixRows() {
  MakeLinePairs(
      {{"a", "a"}, {"b", "B", true}, {"c", "~", true}, {"~", "d", true}, {"e", "e"}, {"f", "f"}});
}

std::string SelectedOn(int side) {
  std::string s;
  for (int row = 0; row < GetRowCount(); ++row) s += IsRowSelected(side, row) ? '1' : '0';
  return s;
}

}  // namespace

TEST(PaneSelection, ClickShiftClickAndCtrlClick) {
  SixRows();
  int anchor = -1;
  SelectRows(1, false, false, 2, anchor);
  EXPECT_EQ(SelectedOn(1), "001000");
  EXPECT_EQ(anchor, 2);
  // Shift-click selects the inclusive range from the anchor, both ways.
  SelectRows(1, true, false, 4, anchor);
  EXPECT_EQ(SelectedOn(1), "001110");
  EXPECT_EQ(anchor, 2);
  SelectRows(1, true, false, 0, anchor);
  EXPECT_EQ(SelectedOn(1), "111000");
  // Ctrl-click toggles one row and makes it the anchor.
  SelectRows(1, false, true, 1, anchor);
  EXPECT_EQ(SelectedOn(1), "101000");
  EXPECT_EQ(anchor, 1);
  SelectRows(1, false, true, 5, anchor);
  EXPECT_EQ(SelectedOn(1), "101001");
  // Shift without an anchor selects the row and anchors there.
  anchor = -1;
  SelectRows(2, true, false, 3, anchor);
  EXPECT_EQ(SelectedOn(2), "000100");
  EXPECT_EQ(anchor, 3);
  // A row past the end changes nothing.
  SelectRows(2, false, false, 6, anchor);
  EXPECT_EQ(SelectedOn(2), "000100");
  InitViewData();
}

TEST(PaneSelection, BulkSelections) {
  SixRows();
  int anchor = -1;
  SelectRows(1, false, false, kSelDifferent, anchor);
  EXPECT_EQ(SelectedOn(1), "011100");
  ClearSelection(3);
  // Orphans of the left side: rows whose right line is a filler.
  SelectRows(1, false, false, kSelOrphans, anchor);
  EXPECT_EQ(SelectedOn(1), "001000");
  SelectRows(1, false, false, kSelInvert, anchor);
  EXPECT_EQ(SelectedOn(1), "110111");
  InitViewData();
}

TEST(PaneSelection, NewerFilesExpandDifferingFoldersAndSkipFolderRows) {
  InitViewData();
  FolderView = true;
  TreeMode = true;
  MakeTree({{"/sub", true, true}, {"/sub/x.txt", false, true}, {"/y.txt", false, true}});
  // The right side of x.txt is newer, of y.txt the left.
  Entries[2][1]->Time = 5000;
  Entries[1][2]->Time = 5000;
  BuildFolderRowMap();
  ASSERT_EQ(FolderRowCount, 2);
  int anchor = -1;
  SelectRows(2, false, false, kSelNewer, anchor);
  ASSERT_EQ(FolderRowCount, 3);
  EXPECT_EQ(SelectedOn(2), "010");
  SelectRows(1, false, false, kSelNewer, anchor);
  EXPECT_EQ(SelectedOn(1), "001");
  InitViewData();
}

TEST(PaneSelection, RowUnderAPointAndWheelSteps) {
  // PaneTop 40, rows of 16, top row 10: y 40..55 is row 9.
  EXPECT_EQ(RowAtY(40, 10, 40, 16), 9);
  EXPECT_EQ(RowAtY(71, 10, 40, 16), 10);
  EXPECT_EQ(RowAtY(72, 10, 40, 16), 11);
  EXPECT_EQ(RowAtY(39, 10, 40, 16), 8);  // just above the pane
  EXPECT_EQ(WheelRows(3, 120), 3);
  EXPECT_EQ(WheelRows(5, -120), 5);
  EXPECT_EQ(WheelRows(3, 240), 6);
  EXPECT_EQ(WheelRows(3, 10), 1);  // a fine wheel still moves
  EXPECT_EQ(TopAfterWheel(1, 120, 3, 100, 20), 1);
  EXPECT_EQ(TopAfterWheel(1, -120, 3, 100, 20), 4);
  EXPECT_EQ(TopAfterWheel(80, -120, 3, 100, 20), 81);
  EXPECT_EQ(TopAfterWheel(1, -120, 3, 10, 20), 1);  // everything fits
}

TEST(PaneSelection, ClipboardTextOfSelectedRows) {
  SixRows();
  for (int row : {0, 1, 3}) SetRowSelected(1, row, true);
  // Row 3 is a filler on the left: an empty line keeps the rows in step.
  EXPECT_EQ(SelectedRowsText(1, "\n"), "a\nb\n\n");
  EXPECT_EQ(SelectedRowsText(2, "\n"), "");
  InitViewData();
}

TEST(PaneSelection, FilterDropsOnlySelectionsItHides) {
  struct Case {
    ViewFilter filter;
    const char* kept;
  } cases[] = {
      {vfAll, "111111"},    {vfDiff, "011100"},     {vfEqual, "100011"},
      {vfOrphan, "001100"}, {vfNoOrphan, "110011"},
  };
  for (const Case& c : cases) {
    SixRows();
    CurrentDisplayMode = DisplayMode::Text;
    SelectAllRows(1);
    DropSelectionHiddenBy(c.filter);
    EXPECT_EQ(SelectedOn(1), c.kept) << int(c.filter);
    EXPECT_EQ(LineRowCount, 6);  // the map in force is kept
  }
  InitViewData();
}
