#include <gtest/gtest.h>

#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/EntryDiffState.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {

// Row 0 "/a.txt" is the pair the file views show; row 1 "/b.txt" is a
// counted difference, so that the count has room to go down.
void PairShownFromRow(std::uint8_t mark, bool differs) {
  ResetFolderView(false);
  MakeTree({{"/a.txt", false, differs}, {"/b.txt", false, true}});
  SetEntryMark(0, mark);
  SetEntryMark(1, 2);
  BuildFolderRowMap();
  RootFolder[1] = "/l/";
  RootFolder[2] = "/r/";
  FileFolder[1] = "/l/";
  FileFolder[2] = "/r/";
  FileName[1] = FileName[2] = "a.txt";
}

}  // namespace

// A saved side gives its row the file views' verdict, and the difference
// count follows what the row counted before: a pair a cancel left not
// compared was never counted, so turning different adds it and turning
// identical takes nothing away.
TEST(EntryDiffState, ASavedSideCountsTheRowAsItWasCountedBefore) {
  struct Case {
    const char* what;
    std::uint8_t mark;
    bool differs;
    int count;
    PairVerdict verdict;
    int wantCount;
    bool wantDiffers;
  } cases[] = {
      {"counted difference, now the same", 2, true, 2, PairVerdict::Same, 1, false},
      {"counted difference, still different", 2, true, 2, PairVerdict::Different, 2, true},
      {"identical, now different", 0, false, 1, PairVerdict::Different, 2, true},
      {"not compared, now different", kMarkNotCompared, true, 1, PairVerdict::Different, 2, true},
      {"not compared, now the same", kMarkNotCompared, true, 1, PairVerdict::Same, 1, false},
      {"not compared, no verdict", kMarkNotCompared, true, 1, PairVerdict::Unknown, 1, true},
  };
  for (const Case& c : cases) {
    PairShownFromRow(c.mark, c.differs);
    EXPECT_EQ(ShowSavedSideInRow(0, 2, 42, 77, c.verdict, c.count), c.wantCount) << c.what;
    EXPECT_EQ(FolderRowDiffers(0), c.wantDiffers) << c.what;
    EXPECT_EQ(Entries[2][0]->Size, 42) << c.what;
    if (c.verdict != PairVerdict::Unknown) {
      EXPECT_EQ(GetEntryMark(0), c.wantDiffers ? 2 : 0) << c.what;
    }
  }
  InitViewData();
}

// A row that holds another pair than the file views show keeps its values.
TEST(EntryDiffState, ASavedSideLeavesAnotherPairsRowAlone) {
  PairShownFromRow(2, true);
  FileName[2] = "other.txt";
  EXPECT_EQ(ShowSavedSideInRow(0, 2, 42, 77, PairVerdict::Same, 2), 2);
  EXPECT_TRUE(FolderRowDiffers(0));
  EXPECT_NE(Entries[2][0]->Size, 42);
  InitViewData();
}
