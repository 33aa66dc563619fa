// Text on the cell grid of a monospaced pane: every character is drawn at
// its own cell (x + cell x CharWidth), never at the font's own advance, so
// that a long line, the in-line marks, the hex boxes and the columns stay
// lined up whatever the font's fractional width. Wide characters take two
// cells, combining marks sit on their base, a TAB is blank cells.
#pragma once

#include <QFontMetricsF>
#include <QPainter>
#include <string>
#include <string_view>

#include "foundation/text/Utf8Cells.h"

// The grid of one font on one device.
struct CellMetrics {
  int CharWidth = 8;
  int Ascent = 0;
  // Printable ASCII advances by exactly CharWidth, so a run of it drawn in
  // one go ends where its cells do.
  bool RunsOnGrid = false;
  // Every printable ASCII character has the same advance.
  bool FixedPitch = true;
  qreal AsciiAdvance = 8;

  // The metrics of font as painted on device (nullptr: the screen), with
  // cells charWidth pixels wide.
  static CellMetrics Of(const QFont& font, const QPaintDevice* device, int charWidth);
};

// A row text and where its characters stand on the grid; owns its text,
// which the grid refers to.
class CellRow {
 public:
  CellRow(std::string text, int tabSize);
  CellRow(const CellRow&) = delete;
  CellRow& operator=(const CellRow&) = delete;

  const std::string& Text() const { return Text_; }
  const Utf8CellGrid& Grid() const { return Grid_; }
  int Cells() const { return static_cast<int>(Grid_.CellCount()); }
  // The bytes of the character that covers `cell` with the marks on it;
  // empty past the end.
  std::string_view ClusterAt(int cell) const;
  // First cell of the character that covers `cell`.
  int ClusterCell(int cell) const;

 private:
  std::string Text_;
  Utf8CellGrid Grid_;
};

// Draws the characters of cells [first, first + count) of row with the
// row's top at y, cell `first` at x. A wide character cut by either end of
// the range is left out rather than drawn over its neighbour; a glyph wider
// than its cells is narrowed to them, a narrower one centred in them.
void DrawCellRange(QPainter& p, const CellMetrics& m, int x, int y, const CellRow& row, int first,
                   int count);

// Cells of a text shown without TABs (a number, a date, a hover line).
int TextCells(std::string_view text);
