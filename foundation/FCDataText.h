// Row texts of the view data: the text a pane draws for a row, the number
// column and, in the folder view, the status and information columns. The
// painter, the hover text, the printing and the batch listing take their
// texts from here and never format a row themselves.
//
// Widths and cut positions count characters (code points), not bytes.
//
// Threads: GUI thread only.
#pragma once

#include <string>

// Sets LineNumWidth (3..8) from the row count of the current view, or for a
// hex pair with offsets shown from the last line's offset.
void CalcLineNumberWidth();
// Sets InfoLayout and InfoColWidth from FCShowSize, FCShowDT and FCShowAttr.
void UpdateInfoColumnWidth();
