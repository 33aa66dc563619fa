/*
 * Selection and scrolling arithmetic for the panes, working on the shared view model. SelectRows
 * sets per-side selection flags through SetRowSelected and hands negative bulk codes to
 * SelectBulk. RowAtY, WheelRows and TopAfterWheel turn mouse positions and wheel deltas into row
 * numbers. SelectedRowsText reads the same flags for the clipboard. DropSelectionHiddenBy clears
 * the flags a new filter would hide: it swaps the folder filter in for a moment, or rebuilds the
 * line row map and then restores it.
 */
#include "mainwindow/PaneSelection.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"

namespace {

bool IsFolderRow(int row) { return GetRowFolderState(row) != fsNotFolder; }

// In folder view the other side is missing when its entry status is not esOK; in file view, when
// it holds a filler line.
bool OtherSideMissing(int side, int row) {
  const int other = OtherSide(side);
  if (FolderView) return GetRowStatus(other, row) != esOK;
  return LineIsFiller(other, row);
}

void SelectBulk(int side, int code) {
  // In a tree, rows below collapsed folders are not rows yet, so differing folders are expanded
  // first; invert acts only on the rows already shown.
  if (FolderView && TreeMode && code != kSelInvert) ExpandDifferentFolders();
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row) {
    const bool folder = IsFolderRow(row);
    switch (code) {
      case kSelNewer:
        if (!folder && RowHasDifference(row) && NewerSide(row) == side)
          SetRowSelected(side, row, true);
        break;
      case kSelDifferent:
        if (!folder && RowHasDifference(row)) SetRowSelected(side, row, true);
        break;
      case kSelOrphans:
        if (!folder && OtherSideMissing(side, row)) SetRowSelected(side, row, true);
        break;
      case kSelInvert:
        // Invert clears folder rows instead of flipping them, so after it only file or line rows
        // stay selected.
        SetRowSelected(side, row, !folder && !IsRowSelected(side, row));
        break;
      default:
        // An unknown code returns at the first row, before any row has changed.
        return;
    }
  }
}

}  // namespace

void SelectRows(int side, bool shift, bool ctrl, int row, int& anchor) {
  if (row < 0) {
    SelectBulk(side, row);
    DiffSelected = false;
    return;
  }
  if (row >= GetRowCount()) return;
  if (ctrl) {
    SetRowSelected(side, row, !IsRowSelected(side, row));
    anchor = row;
  } else if (!shift) {
    ClearSelection(side);
    SetRowSelected(side, row, true);
    anchor = row;
  } else if (anchor >= 0) {
    ClearSelection(side);
    const int last = std::min(std::max(anchor, row), GetRowCount() - 1);
    for (int r = std::min(anchor, row); r <= last; ++r) SetRowSelected(side, r, true);
  } else {
    SetRowSelected(side, row, true);
    anchor = row;
  }
  DiffSelected = false;
}

int RowAtY(int y, int top, int paneTop, int rowHeight) {
  const int offset = y - paneTop;
  // Floor division: a y above the pane gives a row above the top.
  const int slot = offset >= 0 ? offset / rowHeight : -((-offset + rowHeight - 1) / rowHeight);
  // top counts from 1, so with top 1 the first slot is row 0; y 72 in the example above gives slot
  // 2 and row 2.
  return top + slot - 1;
}

int WheelRows(int wheelLines, int delta) {
  // One notch (delta 120) adds 3 and takes 3 away, leaving wheelLines; two notches (240) give
  // wheelLines + 3; never fewer than 1.
  return std::max(wheelLines + std::abs(delta / 40) - 3, 1);
}

int TopAfterWheel(int top, int delta, int wheelLines, int rows, int pageRows) {
  const int last = std::max(rows - pageRows + 1, 1);
  const int step = WheelRows(wheelLines, delta);
  // A positive delta moves the top up, a negative one down, and zero keeps it.
  const int moved = delta > 0 ? top - step : delta < 0 ? top + step : top;
  return std::clamp(moved, 1, last);
}

std::string SelectedRowsText(int side, const char* lineEnd) {
  std::string text;
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row) {
    if (!IsRowSelected(side, row)) continue;
    // A problem row adds only the line end, so each selected row still takes one line.
    if (!RowHasProblem(side, row)) text += GetRowText(side, row);
    text += lineEnd;
  }
  return text;
}

void DropSelectionHiddenBy(ViewFilter filter) {
  if (FolderView) {
    const ViewFilter before = FolderFilter;
    // FolderFilterAccepts reads FolderFilter, so the new filter is set only for the test and the
    // old one goes back.
    FolderFilter = filter;
    const int n = std::min<long long>(EntryCount, static_cast<long long>(EntrySel[1].size()));
    for (int e = 0; e < n; ++e)
      if (!FolderFilterAccepts(e)) EntrySel[1][e] = EntrySel[2][e] = 0;
    FolderFilter = before;
    return;
  }
  // The line filter is known only to the map builder: build the map, mark
  // what it keeps and put the current map back.
  const ViewFilter current = CurrentDisplayMode == DisplayMode::Hex ? HexFilter : TextFilter;
  BuildLineRowMap(filter);
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(std::max(LineCount, 0)), 0);
  for (int row = 0; row < LineRowCount; ++row)
    if (LineRowMap[row] >= 0 && LineRowMap[row] < LineCount) shown[LineRowMap[row]] = 1;
  for (int side = 1; side <= 2; ++side) {
    const std::size_t n = std::min(shown.size(), LineSel[side].size());
    for (std::size_t i = 0; i < n; ++i)
      if (!shown[i]) LineSel[side][i] = 0;
  }
  BuildLineRowMap(current);
}
