// Row texts of the view data: the text a pane draws for a row, the number
// column and, in the folder view, the status and information columns. The
// painter, the hover text, the printing and the batch listing take their
// texts from here and never format a row themselves.
//
// Texts are UTF-8 of any length; nothing is cut here (the painter cuts by
// characters where it draws).
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

// Sets InfoLayout and InfoColWidth from FolderShowSize, FolderShowTime and FolderShowAttributes.
void UpdateInfoColumnWidth();
// " Deleted: ", " File not found: " ... by the entry's Status; " " otherwise.
std::string GetStatusText(int side, int entry);
// The information column of an entry in the folder list.
std::string GetInfoText(int side, int entry);
// The text a pane draws for a visible row.
std::string GetRowText(int side, int row);
// The row's entry name without its indentation pairs.
std::string GetEntryName(int side, int row);
std::string GetEntryNameByIndex(int side, int entry);
// Folder view: the entry name; file views: the line text.
std::string GetRowName(int side, int row);
// A side of the file views that shows hex rows numbers them by byte offsets.
bool HexOffsetsShown(int side);
int GetRowNumber(int side, int row);
// The number column of a row.
std::string GetLineNumberText(int side, int row);
// The number column of a text line numbered `number` (0 or less: a filler)
// in `width` characters.
std::string FormatLineNumber(std::int64_t number, int width);
// The width of the text number column for a view of rowCount rows.
int LineNumberWidthFor(int rowCount);
// Sets LineNumWidth (3..8) from the row count of the current view, or for a
// hex pair with offsets shown from the last line's offset.
void CalcLineNumberWidth();
// Folder view: the size of a file, or the sum below a folder, in 14
// characters with "." groups; empty otherwise.
std::string GetRowSizeText(int side, int row);
