#include <gtest/gtest.h>

#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/Navigation.h"
#include "tests/foundation_view/ViewModelTestTree.h"
#include "tests/mainwindow/support_LinePairs.h"

namespace {

// Rows 1-2 and 5 differ; row 3 is a line only on the left.
void TwoBlocks() {
  MakeLinePairs({{"a", "a"},
                 {"b", "B", true},
                 {"c", "C", true},
                 {"d", "~", true},
                 {"e", "e"},
                 {"f", "F", true},
                 {"g", "g"}});
}

std::string SelectedOn(int side) {
  std::string s;
  for (int row = 0; row < GetRowCount(); ++row) s += IsRowSelected(side, row) ? '1' : '0';
  return s;
}

}  // namespace

TEST(Navigation, NextAndPreviousDifferenceWalkTheBlocks) {
  TwoBlocks();
  // From nowhere (top row 1 gives start 0) without a user command: the first block.
  DiffBlock b = FindNextDifference(0, false);
  EXPECT_EQ(b.First, 1);
  EXPECT_EQ(b.Last, 3);
  SelectDiffBlock(b);
  EXPECT_EQ(SelectedOn(1), "0111000");
  EXPECT_EQ(SelectedOn(2), "0000000");
  // F5 from inside the block passes the rest of it.
  b = FindNextDifference(2, true);
  EXPECT_EQ(b.First, 5);
  EXPECT_EQ(b.Last, 5);
  SelectDiffBlock(b);
  EXPECT_EQ(SelectedOn(1), "0000010");
  // F5 on the last block: nothing found, nothing changes.
  EXPECT_FALSE(FindNextDifference(5, true).Found());
  EXPECT_FALSE(FindNextDifference(99, true).Found());
  // F6 from the last block goes to the whole first block, its first row current.
  b = FindPreviousDifference(5);
  EXPECT_EQ(b.First, 1);
  EXPECT_EQ(b.Last, 3);
  // F6 from the first block or row 0: nothing above.
  EXPECT_FALSE(FindPreviousDifference(1).Found());
  EXPECT_FALSE(FindPreviousDifference(0).Found());
  // F6 from below the page (past the last row) finds the last block.
  EXPECT_EQ(FindPreviousDifference(50).First, 5);
  InitViewData();
}

TEST(Navigation, NextDifferenceOpensCollapsedFoldersInTheTree) {
  InitViewData();
  FolderView = true;
  TreeMode = true;
  MakeTree({{"/a.txt"},
            {"/sub", true, true},
            {"/sub/x.txt"},
            {"/sub/y.txt", false, true},
            {"/z.txt", false, true}});
  BuildFolderRowMap();
  ASSERT_EQ(FolderRowCount, 3);  // a.txt, sub (collapsed), z.txt
  const DiffBlock b = FindNextDifference(0, true);
  // The folder row itself is never a difference; its differing file is.
  ASSERT_TRUE(b.Found());
  EXPECT_EQ(FolderRowCount, 5);
  EXPECT_EQ(GetEntryName(1, b.First), "/sub/y.txt");
  // The block ends at the folder's end: z.txt follows directly and also differs.
  EXPECT_EQ(GetEntryName(1, b.Last), "/z.txt");
  InitViewData();
}

TEST(Navigation, TopRowForRowKeepsVisibleRowsAndClamps) {
  struct Case {
    int row, top, page, rows, want;
  } cases[] = {
      {5, 1, 20, 100, 1},    // on the page: the top stays
      {50, 1, 20, 100, 41},  // below: lands page/2 rows down
      {99, 1, 20, 100, 81},  // limited to rows - page + 1
      {0, 50, 20, 100, 1},   // above: never below 1
      {30, 1, 4, 100, 26},   // at least five rows above it
  };
  for (const Case& c : cases)
    EXPECT_EQ(TopRowForRow(c.row, c.top, c.page, c.rows), c.want) << c.row << " " << c.top;
  EXPECT_EQ(ClampTopRow(-3, 10, 20), 1);
  EXPECT_EQ(ClampTopRow(50, 100, 20), 50);
  EXPECT_EQ(ClampTopRow(95, 100, 20), 81);
}

TEST(Navigation, NextAndPreviousFileRowsOpenFoldersOnTheWay) {
  InitViewData();
  FolderView = true;
  TreeMode = true;
  MakeTree(
      {{"/a.txt"}, {"/sub", true}, {"/sub/x.txt"}, {"/sub/y.txt"}, {"/empty", true}, {"/z.txt"}});
  BuildFolderRowMap();
  ASSERT_EQ(FolderRowCount, 4);  // a.txt, sub, empty, z.txt
  // Shown as a file pair: the walk still sees the folder rows.
  FolderView = false;
  const int x = NextFileRow(0, true);
  EXPECT_FALSE(FolderView);
  FolderView = true;
  EXPECT_EQ(GetEntryName(1, x), "/sub/x.txt");
  EXPECT_EQ(FolderRowCount, 6);
  EXPECT_EQ(GetEntryName(1, NextFileRow(x + 1, true)), "/z.txt");  // past the empty folder
  CollapseAllFolders();
  ASSERT_EQ(FolderRowCount, 4);
  // Going up from z.txt: past the empty folder into sub, whose last file comes first.
  const int y = NextFileRow(3, false);
  EXPECT_EQ(GetEntryName(1, y), "/sub/y.txt");
  EXPECT_EQ(NextFileRow(0, false), -1);
  EXPECT_EQ(NextFileRow(FolderRowCount - 1, true), -1);
  EXPECT_EQ(NextFileRow(-1, true), -1);
  RootFolder[1] = "/l/";
  RootFolder[2] = "/r";
  const PairPaths p = PairFromRow(y);
  EXPECT_EQ(p.Folder[1], "/l/sub/");
  EXPECT_EQ(p.Name[1], "y.txt");
  EXPECT_EQ(p.Folder[2], "/r/sub/");
  EXPECT_EQ(p.Name[2], "y.txt");
  InitViewData();
}

TEST(Navigation, HexPositionsSnapToByteColumns) {
  for (auto [in, want] : {std::pair{1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 4}, {7, 7}, {0, 1}})
    EXPECT_EQ(SnapHexColumn(in), want) << in;
}

TEST(Navigation, GotoLineFindsRowsAndChecksTheFilter) {
  TwoBlocks();
  EXPECT_EQ(LastLineNumber(1), 7);
  EXPECT_EQ(LastLineNumber(2), 6);
  EXPECT_EQ(RowOfLineNumber(1, 4), 3);
  EXPECT_EQ(RowOfLineNumber(2, 4), 4);  // the right side has a gap at row 3
  EXPECT_EQ(RowOfLineNumber(2, 9), -1);
  EXPECT_EQ(CheckGotoLine(0, 7, 1), GoToLineCheck::OutOfRange);
  EXPECT_EQ(CheckGotoLine(8, 7, 1), GoToLineCheck::OutOfRange);
  EXPECT_EQ(CheckGotoLine(1, 7, 1), GoToLineCheck::Ok);
  // With the "different" filter line 1 is not shown.
  BuildLineRowMap(vfDiff);
  EXPECT_EQ(CheckGotoLine(1, 7, 1), GoToLineCheck::NotInFilter);
  EXPECT_EQ(CheckGotoLine(2, 7, 1), GoToLineCheck::Ok);
  EXPECT_EQ(RowOfLineNumber(1, 6), 3);
  InitViewData();
}

TEST(Navigation, FolderViewLineNumbersAreRows) {
  InitViewData();
  FolderView = true;
  MakeTree({{"/a"}, {"/b"}, {"/c"}});
  BuildFolderRowMap();
  EXPECT_EQ(RowOfLineNumber(1, 3), 2);
  EXPECT_EQ(RowOfLineNumber(2, 4), -1);
  EXPECT_EQ(CheckGotoLine(4, 3, 1), GoToLineCheck::OutOfRange);
  InitViewData();
}
