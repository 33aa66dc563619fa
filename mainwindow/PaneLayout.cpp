/*
 * Computes the pixel geometry of the two panes for screen and print: the twelve header section
 * widths, their left edges in ColumnX, the split between the sides, and how many characters each
 * text column holds. LayoutColumns and LayoutPrintColumns fill the horizontal fields, and
 * LayoutVertical the vertical ones. RowSlots reads RowHeight, which SetFontMetrics sets.
 * DragBorderTo moves the split and keeps SplitOffset, which the next LayoutColumns adds back.
 */
#include "mainwindow/PaneLayout.h"

#include <algorithm>

namespace {

constexpr int kSizeChars = 14;
constexpr int kTimeChars = 20;
// Five attribute letters and the half cell of margin at each side that every
// information column keeps from its rules.
constexpr int kAttrChars = 6;

// A negative width counts as 0, and the character width is at least 1, so the division never
// fails.
int CharsThatFit(int width, int charWidth) { return std::max(width, 0) / std::max(charWidth, 1); }

}  // namespace

void PaneLayout::SetFontMetrics(int charWidth, int rowHeight) {
  CharWidth = std::max(charWidth, 1);
  RowHeight = std::max(rowHeight, 1);
  HeadRowHeight = RowHeight + 6;
}

void PaneLayout::LayoutColumns(const LayoutInput& in) {
  CharWidth = std::max(in.CharWidth, 1);
  VScrollWidth = in.VScrollWidth;
  // The difference bar is dropped in picture mode and in file view mode, whatever ShowDiffBar
  // says.
  DiffBarWidth = in.ShowDiffBar && in.Mode != DisplayMode::Picture && !in.FileViewMode
                     ? in.DiffBarPanelWidth
                     : 0;
  PaneRight = in.ClientWidth - VScrollWidth;
  TextLeftX = in.LineNr ? in.NumberTextWidth + DiffBarWidth + 4 : DiffBarWidth + 1;
  if (in.FileViewMode)
    SplitX = in.ClientWidth;
  else
    SplitX = (PaneRight - DiffBarWidth) / 2 + SplitOffset - 3 + DiffBarWidth;

  const int d = std::max(in.MaxFolderDepth, 0);
  // Example: a depth of 3 at CharWidth 8 needs (3·2 + 7)·8 + 2 = 106 pixels.
  NameMinWidth = (d * 2 + 7) * CharWidth + 2;
  auto& w = SectionWidth;
  w[0] = TextLeftX - 2;
  w[2] = in.TreeMode && in.ShowSize ? CharWidth * kSizeChars : 0;
  w[3] = in.TreeMode && in.ShowDT ? CharWidth * kTimeChars : 0;
  w[4] = in.TreeMode && in.ShowAttr ? CharWidth * kAttrChars : 0;
  w[5] = kPaneGap;
  const int info = w[0] + w[2] + w[3] + w[4];
  // The left name column takes what the split leaves after the info columns, but never less than
  // its minimum, so in a narrow window the sections can run past the split.
  w[1] = std::max(SplitX - kMidHalfWidth - info, NameMinWidth);
  w[6] = w[0] - DiffBarWidth;
  w[8] = w[2];
  w[9] = w[3];
  w[10] = w[4];
  w[11] = VScrollWidth;
  // The right name column gets the remaining width, and is clamped at 0.
  w[7] = std::max(in.ClientWidth - 2 * info - 38 - w[1] - VScrollWidth + DiffBarWidth, 0);
  int x = 0;
  // Each left edge is the sum of all section widths before it.
  for (int i = 0; i < kSectionCount; ++i) {
    ColumnX[i] = x;
    x += SectionWidth[i];
  }
  NameColMinX = NameMinWidth + ColumnX[1] + 5;
  if (in.TreeMode) NameColMinX += w[2] + w[3] + w[4];
  TextRightX = ColumnX[7] + 2;

  // Long lines are never cut in storage; the painter shows as many whole
  // characters as the column holds, however wide the window is.
  VisibleCharsL = CharsThatFit(ColumnX[5] - ColumnX[1] - 2, CharWidth) + 1;
  VisibleCharsR = CharsThatFit(ColumnX[11] - ColumnX[7], CharWidth) + 1;
  if (in.HexPair) {
    // A hex row shows at most four characters per byte.
    VisibleCharsL = std::min(VisibleCharsL, in.HexBytes * 4);
    VisibleCharsR = std::min(VisibleCharsR, in.HexBytes * 4);
  }
}

void PaneLayout::LayoutPrintColumns(const LayoutInput& in, int pageLeft, int pageRight) {
  CharWidth = std::max(in.CharWidth, 1);
  PaneRight = pageRight;
  DiffBarWidth = 0;
  VScrollWidth = 0;
  // Numbers and hex offsets keep a cell's distance from the text: on paper
  // two units are no gap at all.
  const int number = in.LineNr ? in.NumberTextWidth + CharWidth : 0;
  SplitX = in.FileViewMode ? pageRight : pageLeft + (pageRight - pageLeft) / 2;
  TextLeftX = pageLeft + number + 2;
  auto& w = SectionWidth;
  w[0] = number;
  const int sizeChars =
      in.PrintSizeChars > 0 ? std::min(in.PrintSizeChars, kSizeChars) : kSizeChars;
  w[2] = in.TreeMode && in.ShowSize ? CharWidth * sizeChars : 0;
  w[3] = in.TreeMode && in.ShowDT ? CharWidth * kTimeChars : 0;
  w[4] = in.TreeMode && in.ShowAttr ? CharWidth * kAttrChars : 0;
  w[1] = std::max(SplitX - (number + w[2] + w[3] + w[4]) - pageLeft, 0);
  w[5] = 0;
  // The right side repeats the left side's five widths, with no gap or scroll bar on paper.
  for (int i = 0; i < 5; ++i) w[6 + i] = w[i];
  w[11] = 0;
  int x = pageLeft;
  for (int i = 0; i < kSectionCount; ++i) {
    ColumnX[i] = x;
    x += SectionWidth[i];
  }
  TextRightX = ColumnX[7] + 2;
  VisibleCharsL = CharsThatFit(ColumnX[5] - ColumnX[1] - 1, CharWidth);
  VisibleCharsR = CharsThatFit(ColumnX[11] - ColumnX[7], CharWidth);
  if (in.HexPair) {
    VisibleCharsL = std::min(VisibleCharsL, in.HexBytes * 4);
    VisibleCharsR = std::min(VisibleCharsR, in.HexBytes * 4);
  }
}

void PaneLayout::LayoutVertical(const VerticalInput& in) {
  HeadRowHeight = in.HeadRowHeight;
  PaneTop = 2 * HeadRowHeight + 1 + in.HeaderControlHeight;
  PaneBottom = in.ClientHeight - 1 - in.StatusBarHeight - in.FeetHeight - in.HScrollHeight;
  // The pane's height is never negative, even when the bars take up all the client height.
  PaneBottom = std::max(PaneBottom, PaneTop);
}

int PaneLayout::RowSlots() const {
  // The painter's loop runs while a whole row still fits above PaneBottom.
  int slots = 0;
  // Example: PaneTop 50, PaneBottom 130 and RowHeight 20 give y = 50, 70, 90, so 3 slots; at y =
  // 110 the loop stops.
  for (int y = PaneTop; y < PaneBottom - RowHeight; y += RowHeight) ++slots;
  return slots;
}

void PaneLayout::DragBorderTo(int x) {
  // The border stays at least 32 pixels right of the text and 64 pixels left of the pane's edge;
  // when the pane is too narrow for both, the left limit wins.
  x = std::clamp(x, TextLeftX + 32, std::max(PaneRight - 64, TextLeftX + 32));
  ColumnX[5] = x - kMidHalfWidth;
  // The offset is stored relative to half of PaneRight, and the next LayoutColumns adds it to its
  // own centred split.
  SplitOffset = x - PaneRight / 2;
  SplitX = PaneRight / 2 + SplitOffset;
  TextRightX = SplitX + kMidHalfWidth + TextLeftX;
}

int PaneLayout::FitCharsLeft() const {
  return CharsThatFit(ColumnX[5] - ColumnX[1] - 1, CharWidth);
}

int PaneLayout::FitCharsRight() const { return CharsThatFit(ColumnX[11] - ColumnX[7], CharWidth); }
