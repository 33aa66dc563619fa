/*
 * Compacts a side's line slots by dropping filler entries, and converts between 1-based visible
 * rows and the line numbers of side 1. All functions work on the shared view data: Lines holds
 * each side's slots, and LineRowMap turns a 0-based visible row into a slot index. The row lookups
 * return 0 when there is no row or no number.
 */
#include "mainwindow/FileViewMode.h"

#include <algorithm>

#include "foundation/view/ViewModel.h"

void RemoveFillerLines(int side) {
  if (side != 1 && side != 2) return;
  EntryArray& lines = Lines[side];
  // The slot count is the larger of the shared and side counts, but never past the vector's end,
  // so every index below stays in range.
  const int slotCount =
      std::min<int>(std::max(LineCount, SideLineCount[side]), static_cast<int>(lines.size()));
  int kept = 0;
  for (int i = 0; i < slotCount; ++i) {
    ViewEntry* rec = lines[i];
    if (rec->Filler) continue;
    rec->Differs = 0;
    // kept never exceeds i, so this write only overwrites slots that have already been read.
    lines[kept++] = rec;
  }
  std::fill(lines.begin() + kept, lines.begin() + slotCount, FillerRec);
  std::vector<std::uint8_t>& sel = LineSel[side];
  std::fill(sel.begin(), sel.begin() + std::min<std::size_t>(sel.size(), slotCount), 0);
  SideLineCount[side] = kept;
}

int TopRowPastFillers(int top) {
  const int rows = LineRowCount;
  // The clamp maps a top of 0 or less to row 0; with no rows at all, row 0 is not below rows and 1
  // is returned.
  int row = std::clamp(top, 1, std::max(rows, 1)) - 1;
  if (row >= rows || !LineIsFiller(1, row)) return row + 1;
  const int runStart = row;
  while (row < rows && LineIsFiller(1, row)) ++row;
  if (row < rows) return row + 1;
  // Example: with 5 rows where 0-based rows 3 and 4 are fillers, top 4 gives row 3, the scan runs
  // off the end, and 3 is returned, the 1-based row just above the run.
  return std::max(runStart, 1);  // only fillers follow: the row before the run
}

int RowOfLeftLineNumber(int number) {
  for (int row = 0; row < LineRowCount; ++row)
    if (!LineIsFiller(1, row) && Lines[1][LineRowMap[row]]->Number == number) return row + 1;
  return 0;
}

int LeftLineNumberOfRow(int top) {
  const int row = top - 1;
  if (row < 0 || row >= LineRowCount || LineIsFiller(1, row)) return 0;
  return Lines[1][LineRowMap[row]]->Number;
}
