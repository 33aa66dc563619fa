/*
 * Checks the view-data row maps against global state: which folder-compare entries become rows in
 * tree and list mode, and how toggling, expanding, collapsing and the filters change them. It also
 * covers difference flags that spread to parent folders, the entry adders and their bounds,
 * selection helpers and entry queries. Trees come from MakeTree, which adds each item at the same
 * index on both sides, gives folders an attribute of 16 and gives file i a size of 10·(i + 1).
 * Because everything is shared globals, each test starts from ResetFolderView(true), and TearDown
 * clears the data again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewModelTestTree.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

namespace {

using Rows = std::vector<int>;

class RowMaps : public ::testing::Test {
 protected:
  void SetUp() override { ResetFolderView(true); }
  // After InitViewData, no view entry may remain live. This catches any entry a test leaked.
  void TearDown() override {
    InitViewData();
    FolderView = false;
    FolderFilter = vfAll;
    Settings = ProgramSettings{};
    EXPECT_EQ(LiveViewEntryCount(), 0u);
  }
};

// Three top-level folders with two files each.
std::vector<TreeItem> ThreeFolders() {
  // Folders are at indices 0, 3 and 6, each followed by its two files.
  return {{"a", true}, {"a/1"},     {"a/2"}, {"b", true}, {"b/1"},
          {"b/2"},     {"c", true}, {"c/1"}, {"c/2"}};
}

TEST_F(RowMaps, TreeAndListModes) {
  MakeTree(ThreeFolders());
  bool treeItems = false;
  ViewDataHooks.EnableFolderTreeItems = [&](bool on) { treeItems = on; };
  BuildFolderRowMap();
  EXPECT_TRUE(TreeMode);
  EXPECT_TRUE(treeItems);
  EXPECT_EQ(MapRows(), (Rows{0, 3, 6}));
  EXPECT_EQ(FolderCount, 3);

  // ToggleFolder takes a row and returns the change in row count. Row 1 is entry 3 ("b"), so
  // expanding it adds its files 4 and 5 (+2) and collapsing it removes them (-2). A row outside
  // the map changes nothing and returns 0.
  EXPECT_EQ(ToggleFolder(1), 2);
  EXPECT_EQ(MapRows(), (Rows{0, 3, 4, 5, 6}));
  EXPECT_EQ(GetRowFolderState(1), fsExpanded);
  EXPECT_EQ(Entries[2][3]->FolderState, fsExpanded);
  EXPECT_EQ(ToggleFolder(1), -2);
  EXPECT_EQ(MapRows(), (Rows{0, 3, 6}));
  EXPECT_EQ(ToggleFolder(-1), 0);
  EXPECT_EQ(ToggleFolder(3), 0);

  // "a" is expanded before list mode is switched on, to show that the rebuild below collapses it
  // again. List mode shows only the files.
  ToggleFolder(0);
  Settings.FolderTreeView = false;
  BuildFolderRowMap();
  EXPECT_FALSE(TreeMode);
  EXPECT_FALSE(treeItems);
  EXPECT_EQ(MapRows(), (Rows{1, 2, 4, 5, 7, 8}));
  EXPECT_EQ(Entries[1][0]->FolderState, fsCollapsed);  // every rebuild starts collapsed
  EXPECT_EQ(Entries[2][0]->FolderState, fsCollapsed);
  EXPECT_EQ(ToggleFolder(0), 0);  // a file row
}

// Under vfDiff only "a" passes. Expanding it adds no rows but still marks it expanded, and
// collapsing the only row returns 0 and keeps the map at one row.
TEST_F(RowMaps, FilteredChildrenAndTheLastRow) {
  auto items = ThreeFolders();
  items[0].differs = true;  // "a" differs, its files do not
  MakeTree(items);
  FolderFilter = vfDiff;
  BuildFolderRowMap();
  EXPECT_EQ(MapRows(), (Rows{0}));
  EXPECT_EQ(ToggleFolder(0), 0);  // every child filtered out
  EXPECT_EQ(GetRowFolderState(0), fsExpanded);
  EXPECT_EQ(ToggleFolder(0), 0);  // collapsing the last visible row
  EXPECT_EQ(FolderRowCount, 1);
}

// vfEqual drops the differing file "a/1" but keeps the differing folder "a". RowHasDifference is
// false for every row under this filter, yet true for row 0 under vfAll without a rebuild.
TEST_F(RowMaps, EqualFilterKeepsDifferingFolders) {
  MakeTree({{"a", true, true}, {"a/1", false, true}, {"a/2"}, {"b", false}});
  FolderFilter = vfEqual;
  BuildFolderRowMap();
  ExpandAllFolders();
  EXPECT_EQ(MapRows(), (Rows{0, 2, 3}));
  for (int row = 0; row < FolderRowCount; ++row) EXPECT_FALSE(RowHasDifference(row));
  FolderFilter = vfAll;
  EXPECT_TRUE(RowHasDifference(0));
}

// Filter 5 accepts everything, and filter 0 accepts every case below. An equal item passes filters
// 0, 2 and 4. A differing file passes 0, 1 and 4. A differing folder passes all five. A differing
// item missing on one side passes 0, 1 and 3. A one-sided item that does not differ passes only
// filter 0.
TEST_F(RowMaps, FolderFilterTable) {
  struct Case {
    TreeItem item;
    bool accepted[5];  // filters 0..4
  } cases[] = {
      {{"f"}, {true, false, true, false, true}},
      {{"f", false, true}, {true, true, false, false, true}},
      {{"d", true, true}, {true, true, true, true, true}},
      {{"d", true}, {true, false, true, false, true}},
      {{"f", false, true, esFileNotFound, esOK}, {true, true, false, true, false}},
      {{"f", false, true, esOK, esPathNotFound}, {true, true, false, true, false}},
      {{"f", false, false, esOK, esPathNotFound}, {true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    // Each case starts from empty view data, so its one item sits at index 0.
    ResetFolderView(true);
    MakeTree({c.item});
    for (int filter = 0; filter <= 5; ++filter) {
      FolderFilter = static_cast<ViewFilter>(filter);
      const bool want = filter == 5 ? true : c.accepted[filter];
      EXPECT_EQ(FolderFilterAccepts(0), want) << c.item.name << " filter " << filter;
    }
  }
}

TEST_F(RowMaps, LineRowMapFilters) {
  FolderView = false;
  // slot 0 equal, 1 modified, 2 added on the right (left filler), 3 equal
  for (int s = 0; s < 4; ++s) {
    Lines[1][s] = NewViewEntry();
    Lines[2][s] = NewViewEntry();
  }
  // The left entry of slot 2 is freed, so that slot has a filler on the left, which stands for a
  // line added on the right.
  FreeEntryRange(2, 2, Lines[1]);
  Lines[1][1]->Differs = Lines[2][1]->Differs = 1;
  Lines[2][2]->Differs = 1;
  LineCount = 4;
  const Rows want[] = {{0, 1, 2, 3}, {1, 2}, {0, 3}, {2}, {0, 1, 3}, {0, 1, 2, 3}};
  for (int filter = 0; filter <= 5; ++filter) {
    BuildLineRowMap(static_cast<ViewFilter>(filter));
    EXPECT_EQ(Rows(LineRowMap.begin(), LineRowMap.begin() + LineRowCount), want[filter])
        << "filter " << filter;
  }
  EXPECT_EQ(LineNumWidth, 3);
}

// Setting a flag marks every folder above the entry. Clearing it clears a parent only when no
// direct child of that parent still differs, whether the child comes before or after the cleared
// entry, past nested contents too. Deeper descendants do not count.
TEST_F(RowMaps, ClearingADifferenceKeepsADifferingSibling) {
  // "p/x" differs and comes after the contents of "p/s".
  MakeTree(
      {{"p", true, true}, {"p/f", false, true}, {"p/s", true}, {"p/s/g"}, {"p/x", false, true}});
  SetEntryDiffFlag(1, false);
  EXPECT_EQ(Entries[1][1]->Differs, 0);
  EXPECT_EQ(Entries[1][0]->Differs, 1);
  // "p/x", the last differing child, is cleared, so "p" is cleared as well.
  SetEntryDiffFlag(4, false);
  EXPECT_EQ(Entries[1][0]->Differs, 0);

  SetEntryDiffFlag(3, true);  // propagates up
  EXPECT_EQ(Entries[1][2]->Differs, 1);
  EXPECT_EQ(Entries[1][0]->Differs, 1);
  SetEntryDiffFlag(3, false);
  EXPECT_EQ(Entries[1][2]->Differs, 0);
  EXPECT_EQ(Entries[1][0]->Differs, 0);
  // A differing sibling before the cleared entry keeps the parent too.
  Entries[1][1]->Differs = 1;
  SetEntryDiffFlag(4, true);
  SetEntryDiffFlag(4, false);
  EXPECT_EQ(Entries[1][0]->Differs, 1);
  SetEntryDiffFlag(1, false);
  EXPECT_EQ(Entries[1][0]->Differs, 0);
  // The deeper entry "p/s/g" differing does not keep "p" (it is no child).
  Entries[1][3]->Differs = 1;
  Entries[1][1]->Differs = 1;
  Entries[1][0]->Differs = 1;
  SetEntryDiffFlag(1, false);
  EXPECT_EQ(Entries[1][0]->Differs, 0);
  SetEntryDiffFlag(99, true);  // beyond the entries: nothing
  EXPECT_EQ(FillerRec->Differs, 1);
}

// The folder compare marks a differing file on its left entry and its
// folders above it; after the sides were swapped, resolving the last
// difference of a folder must still clear that folder.
TEST_F(RowMaps, SwappedSidesKeepFolderDifferencesClearable) {
  // Rows after expanding: 0 "p", 1 "p/f", 2 "p/g", 3 "q", 4 "q/h". The flags are set on entries 1
  // and 4 before the sides are swapped.
  MakeTree({{"p", true}, {"p/f"}, {"p/g"}, {"q", true}, {"q/h"}});
  SetEntryDiffFlag(1, true);
  SetEntryDiffFlag(4, true);
  SwapFolderSides();
  BuildFolderRowMap();
  ExpandAllFolders();
  ASSERT_EQ(MapRows(), (Rows{0, 1, 2, 3, 4}));
  const std::vector<bool> before = {true, true, false, true, true};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(FolderRowDiffers(row), before[row]) << row;

  // "p/f" made equal, as the main window does after a copy.
  SetEntryDiffFlag(1, false);
  // SetEntryDiffFlag does not clear the entry's own flags on both sides here, so they are cleared
  // by hand.
  Entries[1][1]->Differs = Entries[2][1]->Differs = 0;
  EXPECT_FALSE(FolderRowDiffers(0));
  EXPECT_FALSE(FolderRowDiffers(1));
  EXPECT_TRUE(FolderRowDiffers(3));

  SwapFolderSides();  // and back: the same rows differ
  EXPECT_FALSE(FolderRowDiffers(0));
  EXPECT_TRUE(FolderRowDiffers(4));
  SetEntryDiffFlag(4, false);
  Entries[1][4]->Differs = Entries[2][4]->Differs = 0;
  EXPECT_FALSE(FolderRowDiffers(3));
}

TEST_F(RowMaps, AddersAndLevels) {
  // Five nested folders at indices 0..4. The missing entry goes one level below "a/b/c/d/e", so
  // its parent is 4, and that folder's status becomes esPathNotFound while "a/b/c/d" keeps
  // esFolder.
  MakeTree({{"a", true}, {"a/b", true}, {"a/b/c", true}, {"a/b/c/d", true}, {"a/b/c/d/e", true}});
  EXPECT_TRUE(AddMissingEntry(5, esPathNotFound, "a/b/c/d/e/f", Entries[1]));
  EXPECT_EQ(Entries[1][5]->Parent, 4);
  EXPECT_EQ(Entries[1][4]->Status, esPathNotFound);
  EXPECT_EQ(Entries[1][5]->Mark, 2);
  EXPECT_EQ(Entries[1][5]->Status, esPathNotFound);
  EXPECT_EQ(Entries[1][3]->Status, esFolder);

  struct Case {
    std::string name;
    int level;
  } cases[] = {{"x", 0}, {"a/b/c", 2}, {"/srv/x", 1}, {"a/", 1}, {"", 0}};
  for (const Case& c : cases) {
    // Slot 6 is reused for every case; an adder replaces what is in the slot.
    ASSERT_TRUE(AddFileEntry(6, 0, c.name, Entries[2], 5, 7));
    EXPECT_EQ(Entries[2][6]->Level, c.level) << c.name;
    EXPECT_EQ(Entries[2][6]->Number, 7);
  }
  // An info entry has no parent and level 0, and it is marked as differing only for a status of
  // esInfo.
  EXPECT_TRUE(AddInfoEntry(7, esInfo, "==>> MAX-ENTRY reached! <<==", Entries[1]));
  EXPECT_EQ(Entries[1][7]->Differs, 1);
  EXPECT_EQ(Entries[1][7]->Parent, -1);
  EXPECT_EQ(Entries[1][7]->Level, 0);
  EXPECT_TRUE(AddInfoEntry(7, esOK, "note", Entries[2]));
  EXPECT_EQ(Entries[2][7]->Differs, 0);
}

TEST_F(RowMaps, AddersNeverWritePastTheLastSlot) {
  const std::size_t live = LiveViewEntryCount();
  const int last = static_cast<int>(Entries[1].size()) - 1;
  // Index -1, the last slot and indices past it are refused, so the last slot keeps FillerRec. A
  // folder level of MaxViewEntries is refused as well.
  for (int index : {-1, last, last + 5}) {
    EXPECT_FALSE(AddFileEntry(index, 0, "f", Entries[1], 1, 1));
    EXPECT_FALSE(AddFolderEntry(0, index, 16, Entries[1], "d", 1));
    EXPECT_FALSE(AddMissingEntry(index, esFileNotFound, "f", Entries[1]));
    EXPECT_FALSE(AddInfoEntry(index, esInfo, "i", Entries[1]));
  }
  EXPECT_FALSE(AddFolderEntry(MaxViewEntries, 0, 16, Entries[1], "deep", 1));
  EXPECT_EQ(Entries[1][last], FillerRec);
  EXPECT_EQ(LiveViewEntryCount(), live);
  EXPECT_TRUE(AddFileEntry(last - 1, 0, "f", Entries[1], 1, 1));
  // Replacing the entry in slot last - 1 frees the old one, so the live count grows by one in
  // total.
  EXPECT_TRUE(AddFileEntry(last - 1, 0, "g", Entries[1], 1, 1));  // replaces, no leak
  EXPECT_EQ(LiveViewEntryCount(), live + 1);
  FreeEntryRange(last - 1, last - 1, Entries[1]);
}

TEST_F(RowMaps, FolderNotListed) {
  // With no entries, no folder is listed.
  EXPECT_TRUE(FolderNotListed(0, "a", Entries[1]));
  MakeTree({{"a", true}, {"a/b", true}, {"a/b/c", true}, {"d", true}, {"d/e", true}});
  EXPECT_FALSE(FolderNotListed(1, "d/e", Entries[1]));
  EXPECT_FALSE(FolderNotListed(0, "d", Entries[1]));
  // These results fit a backward scan that stops at the last entry whose level is at most the
  // requested one. Here that entry is "d", so "a" is not found. The same rule stops "a/b/c" at
  // "d/e".
  EXPECT_TRUE(FolderNotListed(0, "a", Entries[1]));    // "d" (Level 0) ends the search
  EXPECT_TRUE(FolderNotListed(1, "d/E", Entries[1]));  // exact bytes
  EXPECT_TRUE(FolderNotListed(2, "a/b/c", Entries[1]));
}

// Folder k sits at index 2k and its file at 2k + 1, sixty levels deep, so LevelParent needs at
// least 61 slots.
TEST_F(RowMaps, DeepTreeOfSixtyLevels) {
  std::vector<TreeItem> items;
  std::string name;
  for (int level = 0; level < 60; ++level) {
    name += (level ? "/d" : "d") + std::to_string(level);
    items.push_back({name, true});
    items.push_back({name + "/file", false, level == 59});
  }
  MakeTree(items);
  ASSERT_GE(LevelParent.size(), 61u);
  for (int level = 0; level < 60; ++level) {
    EXPECT_EQ(Entries[1][2 * level]->Level, level);
    EXPECT_EQ(Entries[1][2 * level]->Parent, level ? 2 * (level - 1) : -1);
    EXPECT_EQ(Entries[1][2 * level + 1]->Parent, 2 * level);
  }
  // Entry 119 is the deepest file. Marking it makes all sixty folders above it differ, which is
  // why ExpandDifferentFolders then shows all 120 rows.
  SetEntryDiffFlag(119, true);
  for (int level = 0; level < 60; ++level) EXPECT_EQ(Entries[1][2 * level]->Differs, 1);

  BuildFolderRowMap();
  EXPECT_EQ(FolderRowCount, 1);
  ExpandDifferentFolders();
  EXPECT_EQ(FolderRowCount, 120);
  CollapseAllFolders();
  EXPECT_EQ(FolderRowCount, 1);
  for (int level = 0; level < 60; ++level)
    EXPECT_EQ(Entries[1][2 * level]->FolderState, fsCollapsed);
  ExpandAllFolders();
  EXPECT_EQ(FolderRowCount, 120);
  // File 2k + 1 has size 20(k + 1), so the sum is 20 · (1 + … + 60) = 20 · 1830 = 36600.
  EXPECT_EQ(SumFolderSize(1, 0), 10 * 60 * 61);  // files 2k+1 have Size 10 * (2k + 2)
  // The whole subtree is collapsed, down to the deepest folder at index 118.
  CollapseFolderTree(0);
  EXPECT_EQ(FolderRowCount, 1);
  EXPECT_EQ(Entries[1][118]->FolderState, fsCollapsed);
}

// After both expansions, "a/s" (1) has the sibling "a/t" after its expanded rows, and "a/s/1" (2)
// has "a/s/2". Only these two entries are marked, on both sides. A fresh rebuild clears the marks.
TEST_F(RowMaps, SiblingFollowsRunsPastExpandedContents) {
  MakeTree({{"a", true}, {"a/s", true}, {"a/s/1"}, {"a/s/2"}, {"a/t"}, {"b", true}, {"b/1"}});
  BuildFolderRowMap();
  ToggleFolder(0);  // a/s, a/t
  ToggleFolder(1);  // a/s/1, a/s/2
  EXPECT_EQ(MapRows(), (Rows{0, 1, 2, 3, 4, 5}));
  const int want[] = {0, 1, 1, 0, 0, 0, 0};
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(Entries[1][e]->SiblingFollows, want[e]) << "entry " << e;
    EXPECT_EQ(Entries[2][e]->SiblingFollows, want[e]) << "entry " << e;
  }
  BuildFolderRowMap();
  EXPECT_EQ(Entries[1][1]->SiblingFollows, 0);
}

TEST_F(RowMaps, SelectFolderContentsAndSelectAll) {
  MakeTree({{"a", true}, {"a/s", true}, {"a/s/1"}, {"a/2"}, {"b"}});
  BuildFolderRowMap();
  // This expands the folder at row 0 fully and selects its files, on side 2 only. The folder "a/s"
  // itself and side 1 stay unselected.
  SelectFolderContents(2, 0);
  EXPECT_EQ(MapRows(), (Rows{0, 1, 2, 3, 4}));
  const std::uint8_t want[] = {0, 0, 1, 1, 0};
  for (int e = 0; e < 5; ++e) EXPECT_EQ(EntrySel[2][e], want[e]) << e;
  EXPECT_EQ(EntrySel[1][2], 0);

  BuildFolderRowMap();
  // The tree is expanded first, then entries 0..4 on side 1 are selected; index 5, past the tree,
  // is not.
  SelectAllRows(1);
  EXPECT_EQ(FolderRowCount, 5);  // tree expanded first
  for (int e = 0; e < 5; ++e) EXPECT_EQ(EntrySel[1][e], 1);
  EXPECT_EQ(EntrySel[1][5], 0);

  Entries[1][2]->Differs = 1;
  // Only entries that differ are unselected: entry 2 loses its selection and entry 3 keeps it.
  UnselectByDifference(1, true);
  EXPECT_EQ(EntrySel[1][2], 0);
  EXPECT_EQ(EntrySel[1][3], 1);
}

TEST_F(RowMaps, EntryQueries) {
  MakeTree({{"a", true}, {"a/x.txt"}, {"a/s", true}, {"a/s/y", false, false, esOK, esReadError}});
  BuildFolderRowMap();
  ExpandAllFolders();
  // The previous and next file names skip folders and are empty when there is none.
  EXPECT_EQ(GetPrevFileName(0), "");
  EXPECT_EQ(GetNextFileName(0), "a/x.txt");
  EXPECT_EQ(GetPrevFileName(2), "a/x.txt");
  EXPECT_EQ(GetNextFileName(3), "");
  // The folder row sums the files beneath it: "a/x.txt" (index 1, size 20) plus "a/s/y" (index 3,
  // size 40). On side 2, "a/s/y" is a read-error entry and adds nothing.
  EXPECT_EQ(GetRowSize(1, 0), 20 + 40);
  EXPECT_EQ(GetRowSize(2, 0), 20);  // the unreadable file does not count
  EXPECT_EQ(GetRowSize(1, 1), 20);
  EXPECT_EQ(GetRowAttr(1, 0), 16);
  // Row 3 on side 2 is the missing entry, which has no attribute.
  EXPECT_EQ(GetRowAttr(2, 3), -1);
  // Only the last path component is replaced; a top-level entry has no prefix to keep.
  RenameEntry(2, 1, "z.txt");
  EXPECT_EQ(Entries[2][1]->Text, "a/z.txt");
  RenameEntry(1, 0, "top");
  EXPECT_EQ(Entries[1][0]->Text, "top");
  FolderView = false;
  EXPECT_EQ(GetRowSize(1, 0), -1);
}

TEST(RowMapsNames, DecodeEntryName) {
  const std::string nbsp = "\xC2\xA0";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain/name", "plain/name"},
      {nbsp + "xname", "name"},
      {nbsp + "x" + nbsp + "\xC3\xA4name", "name"},
      {"##server/x", "##server/x"},  // no UNC form on this system
      {nbsp, nbsp},                  // no character to pair with
      {"", ""},
  };
  // A prefix of a no-break space plus one character is removed, repeatedly and even when that
  // character is multi-byte. A no-break space with nothing after it is kept, and "##" names are
  // left as they are.
  for (const Case& c : cases) EXPECT_EQ(DecodeEntryName(c.in), c.out) << c.in;
}

}  // namespace
