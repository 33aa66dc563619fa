/*
 * Moves through a compare using the shared view data, with no widgets. Difference blocks are runs
 * of differing file rows found through RowHasDifference and GetRowFolderState, and only the
 * downward search opens collapsed tree folders. The line-number helpers read each side's slots
 * through LineRowMap, and they treat a filler or a negative Number as no line. NextFileRow and
 * PairFromRow set FolderView through a scope object, so the accessors serve the folder result
 * while they run.
 */
#include "mainwindow/Navigation.h"

#include <algorithm>

#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

namespace {

bool IsFolderRow(int row) { return GetRowFolderState(row) != fsNotFolder; }

// A differing folder row never belongs to a block, so blocks consist of file rows only.
bool DiffersAsFile(int row) { return RowHasDifference(row) && !IsFolderRow(row); }

}  // namespace

int ClampTopRow(int top, int rows, int pageRows) {
  return std::clamp(top, 1, std::max(rows - pageRows + 1, 1));
}

int TopRowForRow(int row, int top, int pageRows, int rows) {
  if (row + 1 >= top && row + 1 < top + pageRows) return top;
  // Example: row 40 with top 1, pageRows 20 and rows 100 is off the page; 41 − max(5, 10) = 31
  // lies inside 1..81, so the row is shown 11th on the page.
  return ClampTopRow(row + 1 - std::max(5, pageRows / 2), rows, pageRows);
}

DiffBlock FindNextDifference(int start, bool skipCurrent) {
  DiffBlock block;
  int row = std::max(start, 0);
  // The current block is passed here before any folder is opened.
  if (skipCurrent)
    while (row < GetRowCount() && DiffersAsFile(row)) ++row;
  // The row count grows while collapsed folders open, so it is read anew.
  for (; row < GetRowCount(); ++row) {
    // Opening the folder puts its children right below it, so the next iterations search them.
    if (FolderView && TreeMode && GetRowFolderState(row) == fsCollapsed) ToggleFolder(row);
    if (!DiffersAsFile(row)) continue;
    block.First = row;
    block.Side = NewerSide(row);
    block.Last = row;
    while (block.Last + 1 < GetRowCount() && DiffersAsFile(block.Last + 1)) ++block.Last;
    break;
  }
  return block;
}

DiffBlock FindPreviousDifference(int start) {
  DiffBlock block;
  int row = std::min(start, GetRowCount() - 1);
  // Going back over the current block uses RowHasDifference, so differing folder rows are passed
  // too. From row 0 nothing is passed.
  if (row > 0)
    while (row >= 0 && RowHasDifference(row)) --row;
  while (row >= 0 && !DiffersAsFile(row)) --row;
  if (row < 0) return block;
  block.Last = row;
  block.Side = NewerSide(row);
  while (row > 0 && DiffersAsFile(row - 1)) --row;
  block.First = row;
  return block;
}

void SelectDiffBlock(const DiffBlock& block) {
  // The selection is cleared even when nothing was found, so a failed search leaves no block
  // selected.
  ClearSelection(3);
  if (!block.Found()) return;
  for (int row = block.First; row <= block.Last; ++row) SetRowSelected(block.Side, row, true);
}

namespace {

// The slots of a side's lines that may hold one.
int SideSlotCount(int side) {
  // This uses the same bound as RemoveFillerLines, so it never indexes past the vector.
  return std::min<int>(std::max(LineCount, SideLineCount[side]),
                       static_cast<int>(Lines[side].size()));
}

}  // namespace

int SideLineNumber(int side, int slot) {
  const ViewEntry* rec = Lines[side][slot];
  if (rec->Filler || rec->Number < 0) return -1;
  // Byte offsets are no line numbers: the hex lines count from 1.
  return HexOffsetsShown(side) ? slot + 1 : rec->Number;
}

int LastLineNumber(int side) {
  if (side != 1 && side != 2) return 0;
  const int slotCount = SideSlotCount(side);
  // The first real line met from the end gives the result, and a side with only fillers gives 0.
  for (int s = slotCount - 1; s >= 0; --s) {
    const int number = SideLineNumber(side, s);
    if (number >= 0) return number;
  }
  return 0;
}

int SideLineTotal(int side) {
  // Outside hex display the total is simply the last line number.
  if (!HexOffsetsShown(side)) return LastLineNumber(side);
  const int slotCount = SideSlotCount(side);
  int rows = 0;
  for (int s = 0; s < slotCount; ++s) {
    const ViewEntry* rec = Lines[side][s];
    if (!rec->Filler && rec->Number >= 0) ++rows;
  }
  return rows;
}

int RowOfLineNumber(int side, int number) {
  // In the folder view, line numbers map straight onto rows: number 1 is row 0.
  if (FolderView) return number >= 1 && number <= FolderRowCount ? number - 1 : -1;
  if (side != 1 && side != 2) return -1;
  for (int row = 0; row < LineRowCount; ++row)
    if (SideLineNumber(side, LineRowMap[row]) == number) return row;
  return -1;
}

namespace {

// Shows the folder result to the accessors for as long as it lives.
class FolderViewScope {
 public:
  // The destructor restores the saved flag, so every return path leaves FolderView as it found it.
  FolderViewScope() : Saved_(FolderView) { FolderView = true; }
  ~FolderViewScope() { FolderView = Saved_; }
  FolderViewScope(const FolderViewScope&) = delete;
  FolderViewScope& operator=(const FolderViewScope&) = delete;

 private:
  bool Saved_;
};

}  // namespace

int NextFileRow(int row, bool down) {
  const FolderViewScope scope;
  if (row < 0 || row >= FolderRowCount) return -1;
  for (;;) {
    // The starting row itself is never returned, since the step happens before any test.
    row += down ? 1 : -1;
    if (row < 0 || row >= FolderRowCount) return -1;
    const FolderStateCode state = GetRowFolderState(row);
    if (state == fsNotFolder) {
      if (GetRowStatus(1, row) == esInfo) continue;  // a note, not a file
      return row;
    }
    if (state != fsCollapsed) continue;
    const int added = std::max(ToggleFolder(row), 0);
    // Going up, the folder's last child is the next row to look at.
    if (!down && added > 0) row += added + 1;
  }
}

PairPaths PairFromRow(int row) {
  const FolderViewScope scope;
  PairPaths p;
  for (int side = 1; side <= 2; ++side) {
    std::string root = RootFolder[side];
    std::string name = GetEntryName(side, row);
    // Example: root "/a/" with name "/b.txt" drops the name's slash, giving "/a/b.txt".
    while (!root.empty() && root.back() == '/' && !name.empty() && name.front() == '/')
      name.erase(0, 1);
    if (!root.empty() && root.back() != '/' && !name.empty() && name.front() != '/') root += '/';
    const std::string path = root + name;
    const auto cut = path.find_last_of('/');
    // A path with no "/" leaves the folder empty and the whole path as the name.
    p.Folder[side] = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    p.Name[side] = path.substr(p.Folder[side].size());
  }
  return p;
}

// Example: positions 4, 5 and 6 snap to 4 (1 + 1·3). Any position of 1 or less gives 1.
int SnapHexColumn(int position) { return 1 + (std::max(position, 1) - 1) / 3 * 3; }

GoToLineCheck CheckGotoLine(int number, int maxCurrent, int side) {
  // The range is tested first, so NotInFilter is returned only for numbers within 1..maxCurrent.
  if (number < 1 || number > maxCurrent) return GoToLineCheck::OutOfRange;
  if (RowOfLineNumber(side, number) < 0) return GoToLineCheck::NotInFilter;
  return GoToLineCheck::Ok;
}
