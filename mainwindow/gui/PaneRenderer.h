// Painting the panes: the rows of one side (text, hex, folder list or tree)
// with their line numbers on the cell grid of the pane font, and the
// newer-file arrows of the strip between the panes. Everything the painting
// reads, the rows included, arrives in a PaneScene, so that the renderer
// needs neither a window nor the view data: the pane widgets call it for the
// screen, the print job calls it for a page.
#pragma once

#include <QColor>
#include <QRect>
#include <string_view>
#include <vector>

#include "foundation/settings/ColorSets.h"
#include "mainwindow/PaneLayout.h"
#include "mainwindow/PaneRows.h"
#include "mainwindow/gui/CellText.h"

class QFont;
class QPainter;
class QStyle;

// The options of the settings that change what the panes show.
struct PaneOptions {
  int TabSize = 8;
  int HexBytes = 16;         // bytes of a hex row
  bool LineNumbers = true;   // the line-number columns and the strip's arrows
  bool TreeView = true;      // a folder result as a tree
  int TextDiffDetect = 0;    // in-line marks of text rows (0 none)
  bool HexDetailed = false;  // in-line marks of hex rows
  bool ShowSize = true;      // the information columns of the tree
  bool ShowTime = true;
  bool ShowAttr = true;
};

// What one paint of the panes reads. The pointers refer to the caller's
// state and stay valid while the paint lasts.
struct PaneScene {
  const IPaneRows* Rows = nullptr;
  const PaneLayout* Layout = nullptr;
  const CellMetrics* Cells = nullptr;  // the grid: screen or page
  const ColorSet* Colors = nullptr;
  const QFont* Font = nullptr;    // the pane font on the screen
  const QStyle* Style = nullptr;  // draws the tree's icons
  PaneOptions Options;
  int IconSize = 16;            // tree icons: screen pixels or page units
  int HorizontalScrollPos = 1;  // 1-based first column shown
  int FirstRow = 0;             // the row at the top of the panes
  // What the rows are: a folder result (a tree or a list) or the lines of a
  // text or hex pair; one file shown alone has no differences to show.
  bool FolderView = false;
  bool TreeMode = false;
  bool HexPair = false;
  bool FileViewMode = false;
  int InfoColumnWidth = 0;  // the folder list's information column, in characters
};

class PaneRenderer {
 public:
  // The view data's filler: the cells of a character the other side lacks.
  static constexpr char32_t kFillerChar = 0xA0;

  explicit PaneRenderer(const PaneScene& scene);

  // One side of the screen: its rows from the scene's first row on, in the
  // pane font, in the coordinates the layout is given in.
  void PaintPane(QPainter& p, int side);
  // Paints one side's rows from firstRow at y downwards; on return firstRow
  // is the first row not painted and y is below the last row slot. The
  // result is y.
  int PaintRows(QPainter& p, int side, int& firstRow, int& y);
  // The arrows towards the newer file of each differing row, in the strip's
  // own coordinates.
  void PaintMidStrip(QPainter& p, const QRect& rect) const;

 private:
  // What the colour of a row depends on besides its selection.
  struct RowState {
    bool ProblemL = false;
    bool ProblemR = false;
    bool MarkIsDiff = false;
  };

  void SetRowColors(int side, int row, QColor& font, QColor& brush) const;
  void PaintLineNumbers(QPainter& p, int side, int firstRow);
  void PaintPlainRow(QPainter& p, int side, int row, int y, int indent);
  void PaintComparedRow(QPainter& p, int side, int row, int y, bool fromScroll);
  void PaintMarkupRow(QPainter& p, int side, int row, int y,
                      const std::vector<std::uint8_t>& marks);
  void PaintTreeRow(QPainter& p, int side, int row, int y);
  void PaintTreeLines(QPainter& p, int side, int row, int y);
  void FillRowBackground(QPainter& p, int side, int y, const QColor& brush);
  int TextX(int side) const;
  int TextRightEnd(int side) const;
  int VisibleChars(int side) const;
  // A short text (a number, a date) on the cells from x.
  void DrawCells(QPainter& p, int x, int y, std::string_view text);

  const PaneScene Scene_;
  const IPaneRows& Rows_;
  const PaneLayout& L_;
  const ColorSet& C_;
  const PaneOptions& O_;
  RowState Row_;
  std::vector<TreeLevel> TreeLevels_;  // kept between rows: no allocation per row
};
