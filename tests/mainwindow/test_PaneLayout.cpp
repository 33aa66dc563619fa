/*
 * Tests PaneLayout's horizontal and vertical geometry against numbers worked by hand. TextInput
 * gives a 1000-pixel client area in text mode, with 8-pixel characters, a 32-pixel number column,
 * a 22-pixel difference bar and a 16-pixel scroll bar. Each test copies that input, changes a
 * field or two, calls LayoutColumns, LayoutVertical or LayoutPrintColumns, and reads the result
 * fields. A PaneLayout can be laid out again, and a SplitOffset set on it survives the next
 * LayoutColumns.
 */
#include <gtest/gtest.h>

#include "mainwindow/PaneLayout.h"

namespace {

LayoutInput TextInput() {
  LayoutInput in;
  in.ClientWidth = 1000;
  in.CharWidth = 8;
  in.NumberTextWidth = 32;
  in.DiffBarPanelWidth = 22;
  in.VScrollWidth = 16;
  in.Mode = DisplayMode::Text;
  return in;
}

}  // namespace

TEST(PaneLayout, TextPairColumnsWorkedByHand) {
  PaneLayout l;
  l.LayoutColumns(TextInput());
  EXPECT_EQ(l.DiffBarWidth, 22);
  // PaneRight is the client width less the 16-pixel scroll bar: 1000 - 16 = 984.
  EXPECT_EQ(l.PaneRight, 984);
  // Text starts 2 pixels after the left number column ends (56 to 58), and on the right side
  // TextRightX is likewise ColumnX[7] + 2 (554 to 556).
  EXPECT_EQ(l.TextLeftX, 58);
  EXPECT_EQ(l.SplitX, 500);
  const std::array<int, kSectionCount> x{0, 56, 484, 484, 484, 484, 520, 554, 982, 982, 982, 982};
  EXPECT_EQ(l.ColumnX, x);
  EXPECT_EQ(l.TextRightX, 556);
  EXPECT_EQ(l.VisibleCharsL, 54);
  EXPECT_EQ(l.VisibleCharsR, 54);
  // Each side fits one character fewer than it shows: 53 against 54.
  EXPECT_EQ(l.FitCharsLeft(), 53);
  EXPECT_EQ(l.FitCharsRight(), 53);
}

TEST(PaneLayout, OptionsMoveTheColumns) {
  PaneLayout l;
  LayoutInput in = TextInput();
  in.LineNr = false;
  l.LayoutColumns(in);
  // Without line numbers, text starts one pixel past the 22-pixel bar.
  EXPECT_EQ(l.TextLeftX, 23);  // right after the difference bar

  in = TextInput();
  in.Mode = DisplayMode::Picture;  // no difference bar in the image view
  l.LayoutColumns(in);
  EXPECT_EQ(l.DiffBarWidth, 0);

  in = TextInput();
  in.FileViewMode = true;  // one pane over the whole width
  l.LayoutColumns(in);
  // In file view mode the single pane ends at the full client width, 1000.
  EXPECT_EQ(l.SplitX, 1000);
  EXPECT_EQ(l.DiffBarWidth, 0);

  in = TextInput();
  in.HexPair = true;
  in.HexBytes = 4;
  l.LayoutColumns(in);
  // With HexBytes 4, each side shows 16 characters, whatever the width.
  EXPECT_EQ(l.VisibleCharsL, 16);
  EXPECT_EQ(l.VisibleCharsR, 16);

  in = TextInput();
  l.SplitOffset = 100;  // the user's border position is kept
  l.LayoutColumns(in);
  // The offset is added to the default split, so 500 becomes 600.
  EXPECT_EQ(l.SplitX, 600);
}

TEST(PaneLayout, LongLinesAreNotCappedAt255Characters) {
  PaneLayout l;
  LayoutInput in = TextInput();
  in.ClientWidth = 6000;
  in.CharWidth = 7;
  l.LayoutColumns(in);
  // At 6000 pixels with 7-pixel characters, the visible count is limited only by the width.
  EXPECT_GT(l.VisibleCharsL, 255);
}

TEST(PaneLayout, FolderTreeInfoColumns) {
  PaneLayout l;
  LayoutInput in = TextInput();
  in.Mode = DisplayMode::Folder;
  in.TreeMode = true;
  in.MaxFolderDepth = 3;
  l.LayoutColumns(in);
  // Section widths are whole multiples of the 8-pixel character: 14, 20 and 6 characters wide, and
  // section 8 on the right repeats section 2's width.
  EXPECT_EQ(l.SectionWidth[2], 8 * 14);
  EXPECT_EQ(l.SectionWidth[3], 8 * 20);
  EXPECT_EQ(l.SectionWidth[4], 8 * 6);  // five letters and their margins
  EXPECT_EQ(l.SectionWidth[8], l.SectionWidth[2]);
  // The minimum name width grows with MaxFolderDepth: (3 * 2 + 7) * 8 + 2 = 106.
  EXPECT_EQ(l.NameMinWidth, (3 * 2 + 7) * 8 + 2);
  EXPECT_EQ(l.NameColMinX, l.NameMinWidth + l.ColumnX[1] + 5 + 8 * 40);
  EXPECT_EQ(l.ColumnX[11], l.PaneRight - 2);
}

TEST(PaneLayout, VerticalAndBorderDrag) {
  PaneLayout l;
  l.SetFontMetrics(8, 16);
  // The head row is the 16-pixel font height plus 6.
  EXPECT_EQ(l.HeadRowHeight, 22);
  VerticalInput v;
  v.ClientHeight = 600;
  v.HeadRowHeight = 22;
  v.StatusBarHeight = 21;
  v.FeetHeight = 44;
  l.LayoutVertical(v);
  EXPECT_EQ(l.PaneTop, 45);
  EXPECT_EQ(l.PaneBottom, 600 - 1 - 21 - 44);
  // Slots are counted while a whole row fits above the bottom.
  EXPECT_EQ(l.RowSlots(), 30);  // y = 45, 61, ... 509 < 534 - 16

  l.LayoutColumns(TextInput());
  // Dragging is clamped: the border stops 32 pixels right of TextLeftX or 64 pixels left of
  // PaneRight, and SplitOffset is stored relative to PaneRight / 2; for example, 58 + 32 - 492 =
  // -402.
  l.DragBorderTo(0);
  EXPECT_EQ(l.SplitOffset, l.TextLeftX + 32 - l.PaneRight / 2);
  l.DragBorderTo(5000);
  EXPECT_EQ(l.SplitOffset, l.PaneRight - 64 - l.PaneRight / 2);
}

TEST(PaneLayout, PrintPageColumnsWorkedByHand) {
  PaneLayout l;
  LayoutInput in = TextInput();
  in.CharWidth = 10;
  in.NumberTextWidth = 40;
  // A printed page between x 100 and 1100 has no difference bar, ends at 1100 and splits at the
  // middle, 600; text starts at ColumnX[1] + 2 = 152.
  l.LayoutPrintColumns(in, 100, 1100);
  EXPECT_EQ(l.DiffBarWidth, 0);
  EXPECT_EQ(l.PaneRight, 1100);
  EXPECT_EQ(l.SplitX, 600);
  EXPECT_EQ(l.TextLeftX, 152);
  // Number 40 and a cell's gap, name 600 - 50 - 100 = 450, no gap between
  // the sides; the right side repeats it.
  const std::array<int, kSectionCount> x{100, 150, 600,  600,  600,  600,
                                         600, 650, 1100, 1100, 1100, 1100};
  EXPECT_EQ(l.ColumnX, x);
  EXPECT_EQ(l.TextRightX, 652);
  EXPECT_EQ(l.VisibleCharsL, 44);  // (600 - 150 - 1) / 10
  EXPECT_EQ(l.VisibleCharsR, 45);

  // A folder tree: the size column as wide as the sizes need, never wider
  // than on the screen.
  in.Mode = DisplayMode::Folder;
  in.TreeMode = true;
  // PrintSizeChars 0 falls back to 14 cells and 4 gives 4, while 30 is capped at 14; the name
  // column takes what is left, for example 500 - 50 - 10 * 40 = 50 with 14 cells.
  for (const auto& [given, cells] : {std::pair{0, 14}, {4, 4}, {30, 14}}) {
    in.PrintSizeChars = given;
    l.LayoutPrintColumns(in, 100, 1100);
    EXPECT_EQ(l.SectionWidth[2], 10 * cells) << given;
    EXPECT_EQ(l.SectionWidth[1], 500 - 50 - 10 * (cells + 20 + 6)) << given;
  }
  in.TreeMode = false;
  in.Mode = DisplayMode::Text;

  in.FileViewMode = true;
  in.LineNr = false;
  l.LayoutPrintColumns(in, 100, 1100);
  EXPECT_EQ(l.SplitX, 1100);
  // In a single printed pane without line numbers, text starts 2 pixels in from the left edge, at
  // 102.
  EXPECT_EQ(l.TextLeftX, 102);
  EXPECT_EQ(l.ColumnX[5], 1100);
}
