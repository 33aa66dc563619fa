// Moving through a compare without widgets: the next and previous block of
// differing rows, the top row that brings a row into view, and the row of a
// line number for "Goto Line". Rows are positions in the visible-row map of
// the current view (0-based); top rows are 1-based.
#pragma once

#include <string>

// A block of consecutive differing rows, selected on Side.
struct DiffBlock {
  int First = -1;  // topmost row; -1 when nothing was found
  int Last = -1;
  int Side = 1;  // the side whose rows are newer (1 when equal)
  bool Found() const { return First >= 0; }
};

// The top row limited to 1 .. rows - pageRows + 1.
int ClampTopRow(int top, int rows, int pageRows);

// The top row that shows a 0-based row: unchanged when the row lies on the
// page, otherwise the row lands a few rows below the top.
int TopRowForRow(int row, int top, int pageRows, int rows);

// The next block at or below start; with skipCurrent the rows of the block
// that start lies in are passed first. Collapsed folders met on the way in
// the tree view are expanded, so their children are searched next.
DiffBlock FindNextDifference(int start, bool skipCurrent);

// The block above start (the block start lies in is passed first); folders
// are not expanded. First is the block's topmost row.
DiffBlock FindPreviousDifference(int start);

// Clears the selection of both sides and selects the block's rows on its side.
void SelectDiffBlock(const DiffBlock& block);

// The line number of a side's line slot: -1 for a filler or a hex line that
// holds no byte of the side; hex lines shown with offsets count from 1.
int SideLineNumber(int side, int slot);

// The highest line number of a side (0 when it has none), from the lines
// that exist on it.
int LastLineNumber(int side);

// The lines a side's header counts: its highest line number, or for a side
// of hex rows the rows that hold its bytes (no filler between them counts).
int SideLineTotal(int side);

// The first visible row whose line on side has the number (-1 when none).
// In the folder view the row is number - 1 when it exists.
int RowOfLineNumber(int side, int number);

// A horizontal position of the hex view snapped to the start of a byte
// column (1 + a multiple of 3).
int SnapHexColumn(int position);

// The folder result stays in the view data while a file pair of it is
// shown; these walk its rows whatever view is shown.

// The next (down) or previous file row of the folder result from row,
// skipping folders; collapsed folders on the way are opened. -1 at either end.
int NextFileRow(int row, bool down);

// The folder (with "/" at its end) and the file name of a folder row's
// entry on each side: the side's root folder + the entry's name.
struct PairPaths {
  std::string Folder[3];
  std::string Name[3];
};
PairPaths PairFromRow(int row);

// What the "Goto Line" dialog says about a number.
enum class GoToLineCheck { Ok, OutOfRange, NotInFilter };
GoToLineCheck CheckGotoLine(int number, int maxCurrent, int side);
