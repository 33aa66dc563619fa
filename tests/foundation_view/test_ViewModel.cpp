/*
 * Exercises the view model's shared tables and record pool: the filler record in empty slots,
 * freeing and reusing records with or without a memory hold, clearing, swapping and growing panes,
 * selection counts, markup blocks and the row accessors for file and folder views. Records are
 * taken with NewViewEntry and go back through FreeViewEntry, FreeEntryRange, ClearPane or
 * InitViewData. LiveViewEntryCount counts those still taken, and the fixture's teardown expects it
 * to be zero. MakeLine and MakeEntry build line and folder records, LoadLines fills both sides,
 * and ViewModelFolders adds a three-entry folder tree on top of the same fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>

#include "foundation/view/ViewModel.h"

namespace {

// The record counts in LiveViewEntryCount until it is freed; records a test leaves in the tables
// are released by the teardown's InitViewData.
ViewEntry* MakeLine(int number, const std::string& text) {
  ViewEntry* rec = NewViewEntry();
  rec->Number = number;
  rec->Text = text;
  return rec;
}

// Parent is the index of the containing entry, or -1 at the top level; Number is the index plus
// one.
ViewEntry* MakeEntry(int index, int level, int parent, EntryStatus status,
                     FolderStateCode state = fsNotFolder) {
  ViewEntry* rec = NewViewEntry();
  rec->Number = index + 1;
  rec->Level = level;
  rec->Parent = parent;
  rec->Status = status;
  rec->FolderState = state;
  return rec;
}

// Both sides' lines and an identity row map over them.
void LoadLines(const std::vector<std::string>& left, const std::vector<std::string>& right) {
  for (std::size_t i = 0; i < left.size(); ++i)
    Lines[1][i] = MakeLine(static_cast<int>(i) + 1, left[i]);
  for (std::size_t i = 0; i < right.size(); ++i)
    Lines[2][i] = MakeLine(static_cast<int>(i) + 1, right[i]);
  SideLineCount[1] = static_cast<int>(left.size());
  SideLineCount[2] = static_cast<int>(right.size());
  // LineCount is the longer side, so the shorter side's slots past its count stay fillers, and row
  // i maps to slot i.
  LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  for (int i = 0; i < LineCount; ++i) LineRowMap[i] = i;
  LineRowCount = LineCount;
}

class ViewModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks are emptied so that no window callback set by an earlier test fires here.
    ViewDataHooks = {};
    FolderView = false;
    InitViewData();
  }
  void TearDown() override {
    InitViewData();
    EXPECT_EQ(LiveViewEntryCount(), 0u) << "records leaked";
  }
};

TEST_F(ViewModel, InitFillsEverySlotWithTheFiller) {
  for (int side = 1; side <= 2; ++side) {
    // Init sizes both tables to MaxViewEntries and points each slot at the one shared FillerRec
    // rather than at null.
    ASSERT_EQ(Lines[side].size(), static_cast<std::size_t>(MaxViewEntries));
    ASSERT_EQ(Entries[side].size(), static_cast<std::size_t>(MaxViewEntries));
    for (int i = 0; i < MaxViewEntries; ++i) {
      ASSERT_EQ(Lines[side][i], FillerRec);
      ASSERT_EQ(Entries[side][i], FillerRec);
    }
    EXPECT_EQ(FileSize[side], -1);
    EXPECT_EQ(FolderBytes[side], -1);
    EXPECT_EQ(SideLineCount[side], 0);
  }
  // The filler has no number, level or parent and counts as differing with Mark 2, values the
  // setters tested below must leave unchanged.
  EXPECT_EQ(FillerRec->Number, -1);
  EXPECT_EQ(FillerRec->Level, -1);
  EXPECT_EQ(FillerRec->Parent, -1);
  EXPECT_EQ(FillerRec->Filler, 1);
  EXPECT_EQ(FillerRec->Differs, 1);
  EXPECT_EQ(FillerRec->Mark, 2);
  EXPECT_TRUE(FillerRec->Text.empty());
  EXPECT_EQ(LevelParent.size(), static_cast<std::size_t>(MinLevelParents));
  for (int p : LevelParent) EXPECT_EQ(p, -1);

  // ClearFolderData sets the folder byte totals to 0, where InitViewData leaves them at -1.
  ClearFolderData();
  EXPECT_EQ(FolderBytes[1], 0);
  EXPECT_EQ(FolderBytes[2], 0);
}

TEST_F(ViewModel, FreeEntryRangeFreesOnlyRealRecords) {
  Lines[1][0] = MakeLine(1, "a");
  Lines[1][2] = MakeLine(2, "a line longer than any short-string buffer");
  Lines[1][4] = MakeLine(3, "c");
  ASSERT_EQ(LiveViewEntryCount(), 3u);

  // The bounds are inclusive: slots 0 to 3 are cleared, and of these only slots 0 and 2 hold
  // records to free; slot 4 keeps its record.
  FreeEntryRange(0, 3, Lines[1]);
  EXPECT_EQ(LiveViewEntryCount(), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Lines[1][i], FillerRec);
  EXPECT_NE(Lines[1][4], FillerRec);
  EXPECT_EQ(FillerRec->Filler, 1);
  EXPECT_EQ(FillerRec->Mark, 2);

  FreeEntryRange(5, 4, Lines[1]);  // hi < lo: nothing
  EXPECT_EQ(LiveViewEntryCount(), 1u);
  FreeEntryRange(-5, MaxViewEntries + 50, Lines[1]);  // clamped to the array
  EXPECT_EQ(LiveViewEntryCount(), 0u);
}

// A reload frees every record and takes as many again: under a hold the same
// memory serves, more than one chunk of it, and records taken under the hold
// stay valid after it ends.
TEST_F(ViewModel, RecordsFreedUnderAHoldServeAgain) {
  constexpr int kCount = 200000;  // a few chunks
  std::vector<ViewEntry*> recs;
  {
    // Under the hold, freed records keep their memory, so the next NewViewEntry calls hand out the
    // same addresses, the first and the last alike.
    const ViewEntryMemoryHold hold;
    for (int i = 0; i < kCount; ++i)
      recs.push_back(MakeLine(i + 1, i % 1000 == 0 ? "an owned text" : "x"));
    const ViewEntry* first = recs.front();
    const ViewEntry* last = recs.back();
    for (ViewEntry* rec : recs) FreeViewEntry(rec);
    ASSERT_EQ(LiveViewEntryCount(), 0u);
    recs.clear();
    // Memory handed back to the system would likely be mapped for this.
    const std::vector<char> other(std::size_t{32} << 20, 1);
    for (int i = 0; i < kCount; ++i) {
      ViewEntry* rec = NewViewEntry();
      // A reused record comes back cleared, even one that held an owned text.
      ASSERT_EQ(rec->Number, 0);
      ASSERT_TRUE(rec->Text.empty());
      rec->Number = i + 1;
      recs.push_back(rec);
    }
    EXPECT_EQ(recs.front(), first);
    EXPECT_EQ(recs.back(), last);
    // Fewer records than before: the chunks past them go when the hold ends.
    for (size_t i = 1000; i < recs.size(); ++i) FreeViewEntry(recs[i]);
    recs.resize(1000);
  }
  // Records taken under the hold keep their values after it ends; only the chunks past them go.
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(recs[i]->Number, static_cast<int>(i) + 1);
  EXPECT_EQ(LiveViewEntryCount(), 1000u);
  for (ViewEntry* rec : recs) FreeViewEntry(rec);
  EXPECT_EQ(LiveViewEntryCount(), 0u);
}

TEST_F(ViewModel, FreedRecordsComeBackZeroFilled) {
  ViewEntry* rec = MakeLine(7, "text");
  // Five markup bytes and a differing flag, so the checks below show that both are cleared on
  // reuse.
  SetEntryMarkup(*rec, std::vector<std::uint8_t>(5, 3));
  rec->Differs = 1;
  Lines[1][0] = rec;
  Lines[1][1] = MakeLine(8, "keeps the pool alive");
  // Only slot 0 is freed; the record in slot 1 stays taken, so the pool stays and the next
  // NewViewEntry can return the freed record.
  FreeEntryRange(0, 0, Lines[1]);
  ViewEntry* again = NewViewEntry();
  EXPECT_EQ(again->Number, 0);
  EXPECT_EQ(again->Differs, 0);
  EXPECT_TRUE(again->Text.empty());
  EXPECT_EQ(again->HasMarkup, 0);
  EXPECT_EQ(EntryMarkup(*again), nullptr);
  FreeViewEntry(again);
  FreeViewEntry(FillerRec);  // never freed
  EXPECT_EQ(FillerRec->Filler, 1);
}

// Clearing sides one after the other: the first gives back some of the
// records, the second the last of them (with or without a hold on their
// memory). Owned texts and marks go with them, and what is taken next is
// zero-filled.
TEST_F(ViewModel, ClearingTheLastSideGivesEveryRecordBack) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "under a hold" : "no hold");
    std::optional<ViewEntryMemoryHold> memory;
    if (hold) memory.emplace();
    for (int i = 0; i < 3000; ++i) {
      Lines[1][i] = MakeLine(i + 1, i % 100 == 0 ? "an owned text of some length" : "");
      if (i % 2 == 0) Lines[2][i] = MakeLine(i + 1, "right");
      if (i % 500 == 0) SetEntryMarkup(*Lines[1][i], std::vector<std::uint8_t>(29, 1));
    }
    SideLineCount[1] = 3000;
    // The right side has records only in its 1500 even slots; clearing it first leaves the 3000
    // left records taken.
    SideLineCount[2] = 2999;
    LineCount = 3000;
    ClearPane(2, false);
    EXPECT_EQ(LiveViewEntryCount(), 3000u);
    // Clearing the left side gives back the last records, along with the owned texts on every
    // 100th line and the markup on every 500th.
    ClearPane(1, false);
    EXPECT_EQ(LiveViewEntryCount(), 0u);
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(Lines[1][i], FillerRec) << i;
      ASSERT_EQ(Lines[2][i], FillerRec) << i;
    }
    for (int i = 0; i < 3000; ++i) {
      Lines[1][i] = NewViewEntry();
      ASSERT_EQ(Lines[1][i]->Number, 0);
      ASSERT_TRUE(Lines[1][i]->Text.empty());
      ASSERT_EQ(Lines[1][i]->HasMarkup, 0);
      ASSERT_EQ(EntryMarkup(*Lines[1][i]), nullptr);
    }
    // Inclusive bounds: 0 to 2999 frees all 3000 records.
    FreeEntryRange(0, 2999, Lines[1]);
    EXPECT_EQ(LiveViewEntryCount(), 0u);
  }
}

TEST_F(ViewModel, ClearPaneFreesRecordsMovedPastTheSideCount) {
  LoadLines({"a", "b"}, {"a", "x", "b", "y"});
  // A compare inserted a filler above the left side's second line.
  Lines[1][2] = Lines[1][1];
  Lines[1][1] = FillerRec;
  // The moved left record sits in slot 2, past SideLineCount[1] of 2, yet ClearPane frees it; the
  // four right records remain.
  ClearPane(1, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Lines[1][i], FillerRec);
  EXPECT_EQ(SideLineCount[1], 0);
  EXPECT_EQ(LiveViewEntryCount(), 4u);
}

TEST_F(ViewModel, ClearPaneKeepsOrClearsTheFileInfo) {
  for (bool clearInfo : {false, true}) {
    FileName[1] = "a.txt";
    FileFolder[1] = "/tmp/";
    FileSize[1] = 10;
    FileTime[1] = 99;
    FileTimeText[1] = "t";
    Modified[1] = true;
    LineSel[1][3] = 1;
    // Either way the modified flag and the selection go; only clearInfo wipes the name, folder,
    // time text, the size (back to -1) and the time (back to 0).
    ClearPane(1, clearInfo);
    EXPECT_FALSE(Modified[1]);
    EXPECT_EQ(LineSel[1][3], 0);
    EXPECT_EQ(FileName[1].empty(), clearInfo);
    EXPECT_EQ(FileFolder[1].empty(), clearInfo);
    EXPECT_EQ(FileSize[1], clearInfo ? -1 : 10);
    EXPECT_EQ(FileTime[1], clearInfo ? 0 : 99);
    EXPECT_EQ(FileTimeText[1].empty(), clearInfo);
  }
}

TEST_F(ViewModel, ClearImagePaneClearsTheDataAndCallsTheWindow) {
  int hidden = 0;
  ViewDataHooks.HideImagePanel = [&](int side) { hidden = side; };
  PaneImage[2] = QImage(4, 4, QImage::Format_RGB32);
  ImageLoaded[2] = true;
  FileName[2] = "p.png";
  // Without clearInfo, only the picture and its loaded flag go, and the hook is told to hide side
  // 2's panel; the file name stays.
  ClearImagePane(2, false);
  EXPECT_TRUE(PaneImage[2].isNull());
  EXPECT_FALSE(ImageLoaded[2]);
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(FileName[2], "p.png");
  ClearImagePane(2, true);
  EXPECT_TRUE(FileName[2].empty());
  EXPECT_EQ(FileSize[2], -1);
}

TEST_F(ViewModel, GrowLineSlotsKeepsRecordsAndAddsFillers) {
  LoadLines({"a"}, {"b"});
  const int want = MaxViewEntries + 100;
  // Growing past MaxViewEntries keeps the existing records and fills the new slots, up to and
  // including want, with the filler; the selections and the row map grow too.
  GrowLineSlots(want);
  for (int side = 1; side <= 2; ++side) {
    ASSERT_GE(Lines[side].size(), static_cast<std::size_t>(want) + 1);
    ASSERT_GE(LineSel[side].size(), static_cast<std::size_t>(want) + 1);
    EXPECT_NE(Lines[side][0], FillerRec);
    EXPECT_EQ(Lines[side][want - 1], FillerRec);
    EXPECT_EQ(Lines[side][want], FillerRec);
  }
  EXPECT_GE(LineRowMap.size(), static_cast<std::size_t>(want));
  Lines[2][want - 1] = MakeLine(5, "far");
  LineCount = want;
  // With LineCount at want, ClearPane also frees the record placed in the last grown slot.
  ClearPane(2, true);
  EXPECT_EQ(Lines[2][want - 1], FillerRec);
  LineCount = 1;
}

TEST_F(ViewModel, SwapFileSides) {
  LoadLines({"left"}, {"right", "two"});
  FileName[1] = "l.txt";
  FileName[2] = "r.txt";
  FileSize[1] = 1;
  FileSize[2] = 2;
  Modified[2] = true;
  LineSel[1][0] = 1;

  // false swaps the file information and modified flags but leaves the lines, counts and
  // selections on their sides; true swaps those as well.
  SwapFileSides(false);
  EXPECT_EQ(FileName[1], "r.txt");
  EXPECT_EQ(FileSize[1], 2);
  EXPECT_TRUE(Modified[1]);
  EXPECT_FALSE(Modified[2]);
  EXPECT_EQ(Lines[1][0]->Text, "left");
  EXPECT_EQ(SideLineCount[1], 1);
  EXPECT_EQ(LineSel[1][0], 1);

  SwapFileSides(true);
  EXPECT_EQ(FileName[1], "l.txt");
  EXPECT_EQ(Lines[1][0]->Text, "right");
  EXPECT_EQ(SideLineCount[1], 2);
  EXPECT_EQ(LineSel[2][0], 1);
}

TEST_F(ViewModel, SwapFolderSides) {
  RootFolder[1] = "/a/";
  RootFolder[2] = "/b/";
  FolderBytes[1] = 5;
  Entries[1][0] = MakeEntry(0, 0, -1, esOK);
  EntrySel[2][0] = 1;
  // The folder swap exchanges the roots, byte totals, entries and entry selections together.
  SwapFolderSides();
  EXPECT_EQ(RootFolder[1], "/b/");
  EXPECT_EQ(FolderBytes[2], 5);
  EXPECT_EQ(Entries[1][0], FillerRec);
  EXPECT_NE(Entries[2][0], FillerRec);
  EXPECT_EQ(EntrySel[1][0], 1);
  EntryCount = 1;
}

TEST_F(ViewModel, RowGuards) {
  // FirstSelectedRow returns -10 when no row is selected.
  EXPECT_EQ(FirstSelectedRow(), -10);
  EXPECT_EQ(GetRowMark(-1), 0);
  LoadLines({"a"}, {"b"});
  Lines[1][0]->Mark = 2;
  EXPECT_EQ(GetRowMark(0), 2);
  EXPECT_EQ(GetRowMark(1), 0);
  // Rows -1 and 1 lie outside the single row and are ignored, so nothing is counted.
  SetRowSelected(1, -1, true);
  SetRowSelected(1, 1, true);
  EXPECT_EQ(CountSelected(false), 0);
  EXPECT_EQ(FirstSelectedRow(), -10);
  SetRowSelected(2, 0, true);
  EXPECT_EQ(FirstSelectedRow(), 0);
  EXPECT_EQ(OtherSide(1), 2);
  EXPECT_EQ(OtherSide(2), 1);
  // Side 0, which is neither pane, maps to 1, as side 2 does.
  EXPECT_EQ(OtherSide(0), 1);
}

TEST_F(ViewModel, NewerSideComparesSignedTimes) {
  FolderView = false;
  struct Case {
    std::int64_t left, right;
    int newer;
  } cases[] = {{5, 5, 1}, {5, 6, 2}, {6, 5, 1}, {-1, 0, 2}, {0, -1, 1}};
  for (const Case& c : cases) {
    FileTime[1] = c.left;
    FileTime[2] = c.right;
    EXPECT_EQ(NewerSide(0), c.newer) << c.left << " " << c.right;
  }
}

TEST_F(ViewModel, SettersNeverWriteIntoTheFiller) {
  LoadLines({"a", "b"}, {"a"});  // right slot 1 is the filler
  // Each setter on row 1 reaches the left record but leaves the shared FillerRec opposite it
  // untouched.
  SetLineMark(1, 0);
  SetLineRowDiffFlag(1, false);
  AllocLineMarkup(1);
  EXPECT_EQ(FillerRec->Mark, 2);
  EXPECT_EQ(FillerRec->Differs, 1);
  EXPECT_EQ(EntryMarkup(*FillerRec), nullptr);
  EXPECT_EQ(Lines[1][1]->Mark, 0);
  EXPECT_EQ(Lines[1][1]->Differs, 0);
  EXPECT_TRUE(LineIsFiller(2, 1));
  EXPECT_FALSE(LineIsFiller(1, 1));
  // A filler slot makes the row a problem row, and the row is then not present on both sides.
  EXPECT_TRUE(RowHasProblem(2, 1));
  EXPECT_FALSE(RowBothPresent(1));
  EXPECT_TRUE(RowBothPresent(0));
}

TEST_F(ViewModel, MarkupHoldsOneMarkPerCharacterPlusOne) {
  // "a" + U+00E4 + U+20AC: 3 characters in 6 bytes.
  LoadLines({"a\xC3\xA4\xE2\x82\xAC"}, {""});
  EXPECT_FALSE(LineRowHasMarkup(0));
  AllocLineMarkup(0);
  EXPECT_TRUE(LineRowHasMarkup(0));
  // The block length is the character count plus one: the six bytes hold three characters, so
  // there are four marks, all starting at zero.
  EXPECT_EQ(GetLineMarkup(1, 0).size(), 4u);
  EXPECT_EQ(GetLineMarkup(2, 0).size(), 1u);  // an empty line has its block too
  for (std::uint8_t m : GetLineMarkup(1, 0)) EXPECT_EQ(m, 0);
  EntryMarkup(*Lines[1][0])->at(1) = 3;  // readers see the row's own block
  EXPECT_EQ(GetLineMarkup(1, 0)[1], 3);
  // FreeLineMarkup drops the blocks of both sides; afterwards a reader gets an empty block.
  FreeLineMarkup();
  EXPECT_FALSE(LineRowHasMarkup(0));
  EXPECT_EQ(EntryMarkup(*Lines[2][0]), nullptr);
  EXPECT_TRUE(GetLineMarkup(2, 0).empty());
  // Readers get a block they cannot write into: no line changes through it.
  static_assert(std::is_const_v<std::remove_reference_t<decltype(GetLineMarkup(2, 0))>>);
  EXPECT_TRUE(GetLineMarkup(2, 0).empty());
  EXPECT_EQ(EntryMarkup(*Lines[2][0]), nullptr);
}

TEST_F(ViewModel, FileViewAccessors) {
  LoadLines({"one", "two"}, {"one"});
  Lines[1][1]->Differs = 1;
  FileFolder[1] = "/x/";
  FileName[1] = "f.txt";
  RootFolder[1] = "/root/";
  FileTime[2] = 42;
  // Rows follow LineCount, the longer side, so there are two rows though the right side has one
  // line.
  EXPECT_EQ(GetRowCount(), 2);
  EXPECT_EQ(GetItemCount(), 2);
  EXPECT_FALSE(LineRowDiffers(0));
  EXPECT_TRUE(LineRowDiffers(1));
  EXPECT_EQ(GetLineRowText(1, 1), "two");
  EXPECT_EQ(GetLineRowText(2, 1), "");
  EXPECT_EQ(GetRowTime(2, 0), 42);
  // A line view has no parent entries and no fold state.
  EXPECT_EQ(GetParentEntry(1, 0), -1);
  EXPECT_EQ(GetRowFolderState(0), 0);
  EXPECT_EQ(GetSideFolder(1), "/x/");
  EXPECT_EQ(GetSidePathName(1), "/x/f.txt");
  EXPECT_EQ(GetSideDisplayPath(1), "/x/f.txt");
  EXPECT_TRUE(LineNumberShown(1, 2));
  EXPECT_FALSE(LineNumberShown(2, 2));
  SetRowSelected(1, 0, true);
  SetRowSelected(2, 1, true);
  SetRowSelected(1, 1, true);
  // Row 1 is selected on both sides and counts once, so two rows in all.
  EXPECT_EQ(CountSelected(false), 2);
  // A selected line row has kind 1, an unselected one 0.
  EXPECT_EQ(GetRowSelectionKind(1, 0), 1);
  EXPECT_EQ(GetRowSelectionKind(2, 0), 0);
}

// Selected rows are counted wherever they lie among the rows, a row selected
// on both sides once, and nothing past the last row.
TEST_F(ViewModel, CountSelectedCountsEachSelectedRowOnce) {
  struct Case {
    int Rows;
    std::vector<int> Left, Right;
    int Count;
  };
  const Case cases[] = {
      {21, {}, {}, 0},
      {21, {0}, {}, 1},
      {21, {7, 8}, {}, 2},
      {21, {15}, {15}, 1},
      {21, {}, {16, 20}, 2},
      {21, {3}, {4, 9, 19}, 4},
      {21, {21, 22}, {30}, 0},  // past the rows
      {5, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 5},
      {64, {63}, {56}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rows);
    // LineSel keeps its values between cases, so each case starts by clearing both sides.
    for (int side = 1; side <= 2; ++side)
      std::fill(LineSel[side].begin(), LineSel[side].end(), std::uint8_t{0});
    LineCount = c.Rows;
    for (int slot : c.Left) LineSel[1][slot] = 1;
    for (int slot : c.Right) LineSel[2][slot] = 1;
    // Slots at or past LineCount are not counted: 21, 22 and 30 add nothing with 21 rows.
    EXPECT_EQ(CountSelected(false), c.Count);
  }
  LineCount = 0;
}

class ViewModelFolders : public ViewModel {
 protected:
  // Entry 0: folder "d" (both sides); 1: file "d/f" (left only);
  // 2: file "g" both sides.
  void SetUp() override {
    ViewModel::SetUp();
    Entries[1][0] = MakeEntry(0, 0, -1, esFolder, fsCollapsed);
    Entries[2][0] = MakeEntry(0, 0, -1, esFolder, fsCollapsed);
    Entries[1][1] = MakeEntry(1, 1, 0, esOK);
    Entries[2][1] = MakeEntry(1, 1, 0, esFileNotFound);
    Entries[1][2] = MakeEntry(2, 0, -1, esOK);
    Entries[2][2] = MakeEntry(2, 0, -1, esOK);
    Entries[1][2]->Time = 10;
    // The right copy of g is the later one, which NewerSide(2) reports below.
    Entries[2][2]->Time = 20;
    // Only the right record of d/f differs, and FolderRowDiffers(1) still reports the whole row.
    Entries[2][1]->Differs = 1;
    EntryCount = 3;
    FolderCount = 1;
    for (int i = 0; i < 3; ++i) FolderRowMap[i] = i;
    FolderRowCount = 3;
    FolderView = true;
    RootFolder[2] = "/r/";
  }
};

TEST_F(ViewModelFolders, Accessors) {
  EXPECT_EQ(GetRowCount(), 3);
  EXPECT_EQ(GetItemCount(), 3);
  // Folders are left out of the file items: 3 entries less FolderCount 1.
  EXPECT_EQ(GetFileItemCount(), 2);
  EXPECT_EQ(GetRowLevel(1), 1);
  EXPECT_EQ(GetRowFolderState(0), fsCollapsed);
  EXPECT_EQ(GetRowStatus(2, 1), esFileNotFound);
  EXPECT_TRUE(FolderRowDiffers(1));
  EXPECT_FALSE(FolderRowDiffers(2));
  EXPECT_TRUE(RowHasProblem(2, 1));
  EXPECT_FALSE(RowHasProblem(1, 0));  // a folder is no problem
  EXPECT_FALSE(RowBothPresent(1));
  EXPECT_TRUE(RowBothPresent(0));
  EXPECT_EQ(NewerSide(2), 2);
  EXPECT_EQ(GetParentEntry(1, 1), 0);
  EXPECT_EQ(RowToEntry(2), 2);
  // A row past FolderRowCount maps to -1.
  EXPECT_EQ(RowToEntry(3), -1);
  // In the folder view the side's display path is its root folder.
  EXPECT_EQ(GetSideDisplayPath(2), "/r/");
  EXPECT_TRUE(LineNumberShown(1, 12345));
  // SetEntryMark writes the records of both sides of the entry.
  SetEntryMark(1, 3);
  EXPECT_EQ(GetEntryMark(1), 3);
  EXPECT_EQ(Entries[2][1]->Mark, 3);
}

TEST_F(ViewModelFolders, Selection) {
  SetRowSelected(1, 0, true);
  SetRowSelected(2, 2, true);
  SetFolderRowSelected(2, 1, true);
  // Selecting the folder row gives kind 2, a selected file row kind 1.
  EXPECT_EQ(GetRowSelectionKind(1, 0), 2);
  EXPECT_EQ(GetRowSelectionKind(2, 2), 1);
  EXPECT_EQ(CountSelected(false), 3);
  // Three rows are selected; passing true leaves out the folder row d, giving 2.
  EXPECT_EQ(CountSelected(true), 2);
  EXPECT_EQ(FirstSelectedRow(), 0);
  // UnselectFolders drops the selected folder row, so the first selected row moves to 1.
  UnselectFolders(1);
  EXPECT_FALSE(IsRowSelected(1, 0));
  EXPECT_EQ(FirstSelectedRow(), 1);

  bool cleared = false;
  ViewDataHooks.ClearEditLines = [&] { cleared = true; };
  DiffSelected = true;
  // ClearSelection with 2 clears the selection without calling ClearEditLines; with 3 it calls
  // that hook as well.
  ClearSelection(2);
  EXPECT_FALSE(cleared);
  EXPECT_EQ(FirstSelectedRow(), -10);
  SetRowSelected(1, 2, true);
  ClearSelection(3);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(FirstSelectedRow(), -10);
  EXPECT_TRUE(DiffSelected);  // only the file views clear it
}

TEST_F(ViewModelFolders, ClearFolderDataFreesEveryEntry) {
  EntrySel[1][5] = 1;
  EntryCount = 1;  // as if the compare stopped before counting the last two
  // ClearFolderData frees each record in the table, not only the first EntryCount, and clears the
  // entry selections.
  ClearFolderData();
  EXPECT_EQ(EntryCount, 0);
  EXPECT_EQ(LiveViewEntryCount(), 0u);
  EXPECT_EQ(EntrySel[1][5], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Entries[1][i], FillerRec);
}

}  // namespace
