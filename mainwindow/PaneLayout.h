// The geometry of the compare view, without widgets: where the header
// columns, the row texts, the number columns and the border between the two
// panes lie for a given client size, pane font and set of view options. The
// main window computes it whenever any of these change; the painter, the
// mouse handling and the printing read the values.
#pragma once

#include <array>

#include "foundation/view/DisplayMode.h"

// What the horizontal layout depends on.
struct LayoutInput {
  int ClientWidth = 0;
  int CharWidth = 8;
  int NumberTextWidth = 0;  // text width of LineNumWidth "8"s in the pane font
  int DiffBarPanelWidth = 0;
  int VScrollWidth = 0;  // 0 when the vertical scroll bar is hidden
  DisplayMode Mode = DisplayMode::Empty;
  bool ShowDiffBar = true;
  bool LineNr = true;
  bool FileViewMode = false;
  bool TreeMode = false;  // folder view shown as a tree
  bool ShowSize = true;
  bool ShowDT = true;
  bool ShowAttr = true;
  int MaxFolderDepth = 0;  // deepest folder level of the last folder compare
  bool HexPair = false;
  int HexBytes = 16;
  // Cells of the size column on paper, where the names need the room the
  // sizes leave: the widest size text and a cell of margin (0: the full 14).
  int PrintSizeChars = 0;
};

// What the vertical layout depends on.
struct VerticalInput {
  int ClientHeight = 0;
  int HeadRowHeight = 0;
  int HeaderControlHeight = 0;  // 0 when the folder header is hidden
  int StatusBarHeight = 0;      // 0 when the status bar is hidden
  int FeetHeight = 0;           // 0 when the line editors are hidden
  int HScrollHeight = 0;        // 0 when the horizontal scroll bar is hidden
};

inline constexpr int kSectionCount = 12;
inline constexpr int kPaneGap = 36;       // header section 5 between the panes
inline constexpr int kMidHalfWidth = 16;  // the middle strip reaches this far left of SplitX

class PaneLayout {
 public:
  int RowHeight = 16;
  int CharWidth = 8;
  int HeadRowHeight = 22;
  int PaneTop = 0;
  int PaneBottom = 0;
  int PaneRight = 0;
  int DiffBarWidth = 0;
  int VScrollWidth = 0;
  int SplitX = 0;
  int SplitOffset = 0;  // the user's displacement of the border from the centre
  int NameColMinX = 0;
  int TextLeftX = 0;
  int TextRightX = 0;
  int VisibleCharsL = 0;
  int VisibleCharsR = 0;
  std::array<int, kSectionCount> ColumnX{};
  std::array<int, kSectionCount> SectionWidth{};
  int NameMinWidth = 0;  // smallest width of sections 1 and 7

  // Sets RowHeight, CharWidth and HeadRowHeight from the pane font's metrics.
  void SetFontMetrics(int charWidth, int rowHeight);
  // The horizontal layout: every value but PaneTop and PaneBottom.
  void LayoutColumns(const LayoutInput& in);
  // The columns of a print page between pageLeft and pageRight (no
  // difference bar, no scroll bar, no gap between the sides); ClientWidth,
  // VScrollWidth and DiffBarPanelWidth of the input are not used.
  void LayoutPrintColumns(const LayoutInput& in, int pageLeft, int pageRight);
  // PaneTop and PaneBottom.
  void LayoutVertical(const VerticalInput& in);
  // Rows that fit between PaneTop and PaneBottom (the painter's loop bound).
  int RowSlots() const;
  // Where a border drag to x leaves the border, clamped so that neither pane
  // gets too narrow; updates SplitOffset, SplitX, ColumnX[5] and TextRightX.
  void DragBorderTo(int x);

  // Characters that fit into the text columns (horizontal scroll decision).
  int FitCharsLeft() const;
  int FitCharsRight() const;
};
