// The file view mode's work on the view data: showing the left file alone
// means taking the filler lines out of both sides and finding the row of a
// line again afterwards. No widgets; the main window calls these when the
// mode is switched.
#pragma once

// Takes the filler slots out of a side's lines, keeping the real lines in
// their order; the freed slots at the end hold the filler again. Real lines
// lose their difference flags and the side's selection is cleared. The
// side's line count becomes the number of real lines. Linear in the slots.
void RemoveFillerLines(int side);

// The first visible row at or after `top` (1-based) whose left line is not a
// filler; when only fillers follow, the row before their run. Returns a
// 1-based row.
int TopRowPastFillers(int top);

// The 1-based row whose left line has the given number, or 0 when none does.
int RowOfLeftLineNumber(int number);

// The number of the left line in a 1-based row (0 for a filler or no row).
int LeftLineNumberOfRow(int top);
