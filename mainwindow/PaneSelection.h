// The selection of the panes without widgets: a click, shift-click or
// ctrl-click on a row, the bulk selections (newer files, differing rows,
// orphans, invert), the row under a mouse position, wheel steps, the text
// that goes to the clipboard and the selections a new row filter hides.
#pragma once

#include <string>

#include "foundation/view/ViewModel.h"

// Bulk selection codes of SelectRows.
inline constexpr int kSelNewer = -1;
inline constexpr int kSelDifferent = -2;
inline constexpr int kSelOrphans = -3;
inline constexpr int kSelInvert = -4;

// Selects on side as a click on row with the keys held does; anchor is the
// window's CurrentDiff (the start of a shift range), updated as the click
// makes it. A negative row runs the bulk selection of that code.
void SelectRows(int side, bool shift, bool ctrl, int row, int& anchor);

// The 0-based row under a y of the form (may lie outside the rows).
int RowAtY(int y, int top, int paneTop, int rowHeight);

// Rows one wheel turn moves: one notch of 120 moves wheelLines rows.
int WheelRows(int wheelLines, int delta);

// The top row after a wheel turn, kept within 1 .. rows - pageRows + 1.
int TopAfterWheel(int top, int delta, int wheelLines, int rows, int pageRows);

// The texts of the rows selected on side, one line each; a row whose side
// has no line or entry (a filler, a missing file) gives an empty line.
std::string SelectedRowsText(int side, const char* lineEnd);

// Drops the selections of both sides on items the filter will not show, so
// that no command acts on rows the user cannot see. Call it before the row
// map is rebuilt with the filter. Linear in the items.
void DropSelectionHiddenBy(ViewFilter filter);
