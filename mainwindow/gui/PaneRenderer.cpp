/*
 * Paints one side of the panes from a PaneScene. PaintPane sets the font and hands over to
 * PaintRows, which draws the line-number column and then, for each row slot, picks a painter from
 * the view kind and the row's marks. Each row painter asks SetRowColors for the pen and background
 * that selection, difference and problem state give, fills the background, and draws cells through
 * DrawCellRange on the scene's cell grid. PaintRows stores the row's problem and mark state in
 * Row_ before calling a painter, and SetRowColors reads it from there. PaintMidStrip draws the
 * newer-file arrows on its own.
 */
#include "mainwindow/gui/PaneRenderer.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/files/FileInfo.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/text/Utf8Cells.h"

namespace {

const QColor kRuleColour(0xC0, 0xC0, 0xC0);

}  // namespace

// The scene is copied, and O_ binds to the copy's options; this works because Scene_ is declared
// before the reference members. Rows, Layout and Colors are dereferenced here, so they must be
// non-null.
PaneRenderer::PaneRenderer(const PaneScene& scene)
    : Scene_(scene), Rows_(*scene.Rows), L_(*scene.Layout), C_(*scene.Colors), O_(Scene_.Options) {}

// ---- Colours ---------------------------------------------------------------------

void PaneRenderer::SetRowColors(int side, int row, QColor& font, QColor& brush) const {
  const ColorSet& c = C_;
  // With no selection on this side, the other side's selection kind is used, and mate records that
  // the colour comes from the partner row. For example, an unselected left row whose right partner
  // is a selected file gets kind 1 and mate 1, so the pen is TextColL on SelMateBgCol unless the
  // row differs.
  int kind = Rows_.SelectionKind(side, row);
  int mate = 0;
  if (kind == 0) {
    kind = Rows_.SelectionKind(side == 1 ? 2 : 1, row);
    if (kind != 0) mate = side;
  }
  // In file view mode no row counts as differing, so only the selection and plain colours apply.
  const bool differs = Rows_.Differs(row) && !Scene_.FileViewMode;
  const bool problem = Row_.ProblemL || Row_.ProblemR;
  const QColor mateFont = ToQColor(side == 1 ? c.TextColL : c.TextColR);
  const QColor mateBrush = ToQColor(c.SelMateBgCol);
  switch (kind) {
    case 0:
      if (differs && Rows_.FolderState(row) != fsNotFolder) {  // case 9
        font = ToQColor(problem ? c.OrphanedCol : c.ModFldCol);
        // A problem on the left side picks AddBgCol, one on the right picks DelBgCol, and a row
        // without problems gets the modified-folder background.
        brush = ToQColor(Row_.ProblemL ? c.AddBgCol : Row_.ProblemR ? c.DelBgCol : c.ModFldBgCol);
      } else if (differs) {  // case 2
        font = ToQColor(problem ? c.OrphanedCol : c.DiffCol);
        brush = ToQColor(Row_.ProblemL     ? c.AddBgCol
                         : Row_.ProblemR   ? c.DelBgCol
                         : Row_.MarkIsDiff ? c.DiffBgCol
                                           : c.TextBgCol);
      } else {  // cases 0 and 1
        font = ToQColor(side == 1 ? c.TextColL : c.TextColR);
        brush = ToQColor(c.TextBgCol);
      }
      return;
    case 1:  // selected line or file: cases 6 and 5
      if (differs)
        font = ToQColor(problem ? c.OrphanedCol : c.DiffCol);
      else
        font = mate ? mateFont : ToQColor(c.SelTxtCol);
      brush = mate ? mateBrush : ToQColor(c.SelTxtBgCol);
      return;
    default:  // selected folder: cases 8 and 7
      if (differs)
        font = ToQColor(problem ? c.OrphanedCol : c.ModFldCol);
      else
        font = mate ? mateFont : ToQColor(c.SelFldCol);
      brush = mate ? mateBrush : ToQColor(c.SelFldBgCol);
      return;
  }
}

// ---- Geometry helpers -------------------------------------------------------------

int PaneRenderer::TextX(int side) const { return side == 1 ? L_.TextLeftX : L_.TextRightX; }

int PaneRenderer::TextRightEnd(int side) const { return side == 1 ? L_.ColumnX[5] : L_.PaneRight; }

int PaneRenderer::VisibleChars(int side) const {
  return side == 1 ? L_.VisibleCharsL : L_.VisibleCharsR;
}

void PaneRenderer::DrawCells(QPainter& p, int x, int y, std::string_view text) {
  const CellRow row{std::string(text), O_.TabSize};
  DrawCellRange(p, *Scene_.Cells, x, y, row, 0, row.Cells());
}

void PaneRenderer::FillRowBackground(QPainter& p, int side, int y, const QColor& brush) {
  int left = TextX(side);
  // The left pane's fill reaches one pixel past its last column edge; the right pane's fill stops
  // at the pane's right edge.
  int right = side == 1 ? L_.ColumnX[5] + 1 : L_.PaneRight;
  if (Scene_.HexPair && !Scene_.FolderView) {
    // In hex pairs the fill stops after HexBytes*4 cells plus 3 pixels, moved left by the scrolled
    // columns. For example, with CharWidth 8 and 16 bytes the fill is 515 pixels wide, and at
    // scroll position 3 it is 499.
    const int hexWidth = L_.CharWidth * O_.HexBytes * 4 + 3;
    right = std::min(right, left + hexWidth - (Scene_.HorizontalScrollPos - 1) * L_.CharWidth);
  }
  // Scrolled far enough, right falls at or before left and no background is drawn.
  if (right > left) p.fillRect(QRect(left, y, right - left, L_.RowHeight + 1), brush);
}

// ---- Row painters ------------------------------------------------------------------

void PaneRenderer::PaintPlainRow(QPainter& p, int side, int row, int y, int indent) {
  QColor font, brush;
  SetRowColors(side, row, font, brush);
  FillRowBackground(p, side, y, brush);
  const CellRow cells(Rows_.Text(side, row), O_.TabSize);
  // The scroll position is 1-based, so from is the 0-based first cell shown.
  const int from = Scene_.HorizontalScrollPos - 1;
  int limit;
  int x;
  // Tree rows start after the indent and are limited to the name column. For example, a 160-pixel
  // column with CharWidth 8 and indent 5 allows 15 cells, starting 40 pixels in.
  if (indent > 0) {
    const int nameWidth = side == 1 ? L_.ColumnX[2] - L_.ColumnX[1] : L_.ColumnX[8] - L_.ColumnX[7];
    limit = nameWidth / L_.CharWidth - indent;
    x = indent * L_.CharWidth + TextX(side);
  } else {
    limit = (TextRightEnd(side) - TextX(side)) / L_.CharWidth;
    x = TextX(side) + 1;
  }
  // When the text ends before the scrolled-to column, count is zero or less and only the
  // background is painted.
  const int count = std::min(cells.Cells() - from, limit);
  if (count <= 0) return;
  p.setPen(font);
  DrawCellRange(p, *Scene_.Cells, x, y, cells, from, count);
}

void PaneRenderer::PaintComparedRow(QPainter& p, int side, int row, int y, bool fromScroll) {
  const ColorSet& c = C_;
  const bool hex = Scene_.HexPair && !Scene_.FolderView;
  QColor font, brush;
  SetRowColors(side, row, font, brush);
  // Hex rows get no row fill here; each segment fills its own background below.
  if (!hex) FillRowBackground(p, side, y, brush);
  const CellRow a(Rows_.Text(1, row), O_.TabSize);
  const CellRow b(Rows_.Text(2, row), O_.TabSize);
  const CellRow& mine = side == 1 ? a : b;
  // In the folder list the names follow the information columns; every
  // character of a name counts as different, so the compare stops before it.
  const int limit = Scene_.FolderView && !Scene_.TreeMode ? Scene_.InfoColumnWidth - 1 : INT_MAX;
  const int start = fromScroll ? Scene_.HorizontalScrollPos - 1 : 0;
  const int longer = std::max(a.Cells(), b.Cells());
  const int shorter = std::min(a.Cells(), b.Cells());
  // A cell is equal when the same character (with the same marks) covers it
  // from the same cell on both sides: hex groups by their two digits first,
  // then single characters.
  auto same = [&](int cell) {
    return a.ClusterCell(cell) == b.ClusterCell(cell) && a.ClusterAt(cell) == b.ClusterAt(cell);
  };
  // There is one flag per cell of the longer text; cells that only one side has are always
  // unequal.
  std::vector<char> equal(static_cast<std::size_t>(std::max(longer, 0)), 0);
  int pos = 0;
  if (hex) {
    // Hex groups are three cells each. The group is judged by its first two cells, and the result
    // is also applied to the third cell. With 16 bytes, the first 48 cells are handled this way.
    const int groupsEnd = std::min(O_.HexBytes * 3, shorter);
    for (; pos < groupsEnd; pos += 3) {
      const bool group = same(pos) && same(pos + 1);
      for (int k = pos; k < std::min(pos + 3, longer); ++k) equal[k] = group;
    }
  }
  // The remaining cells are equal only inside both texts, before the folder-list limit, and with
  // the same cluster. For example, "abc" against "abd" gives 1, 1, 0.
  for (; pos < longer; ++pos) equal[pos] = pos < shorter && pos < limit && same(pos);

  const bool selected = Rows_.Selected(side, row);
  const bool folderRow = Rows_.FolderState(row) != fsNotFolder;
  const int x0 = TextX(side) + 1;
  const int visible = VisibleChars(side);
  // Only this side's cells that fit in the visible width are drawn.
  const int end = std::min(mine.Cells(), start + visible);
  auto filler = [](const CellRow& r, int cell) {
    const std::string_view cluster = r.ClusterAt(cell);
    return !cluster.empty() && Utf8DecodeCell(cluster, 0) == kFillerChar;
  };
  // The visible range is split into runs of equal or unequal cells, and each run is drawn with a
  // single pen.
  int seg = start;
  while (seg < end) {
    int segEnd = seg + 1;
    while (segEnd < end && equal[segEnd] == equal[seg]) ++segEnd;
    const bool segSame = equal[seg];
    const QColor segFont =
        segSame ? (selected ? ToQColor(c.SelTxtCol) : ToQColor(side == 1 ? c.TextColL : c.TextColR))
                : ToQColor(folderRow ? c.ModFldCol : c.DiffCol);
    const int x = x0 + (seg - start) * L_.CharWidth;
    if (hex) {
      QColor bg = ToQColor(selected ? c.SelTxtBgCol : c.TextBgCol);
      // An unequal hex segment on an unselected row gets AddBgCol when the left side holds the
      // filler there, DelBgCol when the right side does, and DiffBgCol otherwise.
      if (!segSame && !selected)
        bg = ToQColor(filler(a, seg) ? c.AddBgCol : filler(b, seg) ? c.DelBgCol : c.DiffBgCol);
      p.fillRect(QRect(x, y, (segEnd - seg) * L_.CharWidth, L_.RowHeight + 1), bg);
    }
    p.setPen(segFont);
    DrawCellRange(p, *Scene_.Cells, x, y, mine, seg, segEnd - seg);
    seg = segEnd;
  }
}

void PaneRenderer::PaintMarkupRow(QPainter& p, int side, int row, int y,
                                  const std::vector<std::uint8_t>& marks) {
  const ColorSet& c = C_;
  QColor font, brush;
  SetRowColors(side, row, font, brush);
  FillRowBackground(p, side, y, brush);
  const CellRow cells(Rows_.Text(side, row), O_.TabSize);
  // One mark per character; a character shows as equal when it and the
  // marks on it are, and its mark covers all its cells (a TAB's blanks too).
  const Utf8CellGrid& grid = cells.Grid();
  // Every mark from the cell's character to its cluster end must be nonzero. A missing mark, or a
  // character at or past CharCount, makes the cell unequal.
  auto sameAt = [&](int cell) {
    const std::size_t ch = grid.CellChar(static_cast<std::size_t>(cell));
    for (std::size_t k = ch; k < grid.ClusterEnd(ch); ++k)
      if (k >= marks.size() || marks[k] == 0) return false;
    return ch < grid.CharCount();
  };
  const int from = Scene_.HorizontalScrollPos - 1;
  const int end = std::min(cells.Cells(), from + VisibleChars(side));
  const int x0 = TextX(side) + 1;
  const int rightEnd = TextRightEnd(side);
  const QColor same = ToQColor(side == 1 ? c.TextColL : c.TextColR);
  const QColor differs = ToQColor(c.DiffCol);
  int run = from;
  while (run < end) {
    const bool runSame = sameAt(run);
    int runEnd = run + 1;
    while (runEnd < end && sameAt(runEnd) == runSame) ++runEnd;
    const int x = x0 + (run - from) * L_.CharWidth;
    int count = runEnd - run;
    // This is how many cells still fit before the column's right end. For example, with the end at
    // 400, x at 380 and CharWidth 8, 2 cells fit.
    const int fits = (rightEnd - x) / L_.CharWidth;
    const bool cut = count > fits;
    count = std::min(count, fits);
    p.setPen(runSame ? same : differs);
    DrawCellRange(p, *Scene_.Cells, x, y, cells, run, count);
    if (cut) return;  // the rest lies past the column's end
    run = runEnd;
  }
}

// ---- Whole panes ---------------------------------------------------------------------

void PaneRenderer::PaintLineNumbers(QPainter& p, int side, int firstRow) {
  if (!O_.LineNumbers) return;
  const ColorSet& c = C_;
  // The left number column begins after the difference bar; the right one begins one pixel past
  // its column edge.
  const int left = side == 1 ? L_.ColumnX[0] + L_.DiffBarWidth : L_.ColumnX[6] + 1;
  const int right = side == 1 ? L_.ColumnX[1] + 1 : L_.ColumnX[7] + 1;
  p.setPen(kRuleColour);
  p.setBrush(ToQColor(c.LNumBgCol));
  p.drawRect(
      QRect(left, L_.PaneTop, right - left, L_.PaneBottom - L_.PaneTop).adjusted(0, 0, -1, -1));
  p.setBrush(Qt::NoBrush);
  const int x = side == 1 ? L_.ColumnX[0] + 2 + L_.DiffBarWidth : L_.ColumnX[6] + 2;
  const int rows = Rows_.RowCount();
  int row = firstRow;
  // As in PaintRows, the loop stops before a slot that would reach the pane bottom, so a partial
  // last row is not drawn.
  for (int y = L_.PaneTop; y < L_.PaneBottom - L_.RowHeight && row < rows;
       y += L_.RowHeight, ++row) {
    const std::string number = Rows_.NumberText(side, row);
    if (Rows_.Selected(side, row)) {
      p.fillRect(QRect(x, y, L_.CharWidth * TextCells(number), L_.RowHeight),
                 ToQColor(c.SelLnBgCol));
      p.setPen(ToQColor(c.SelLnCol));
    } else {
      p.setPen(ToQColor(c.LNumCol));
    }
    DrawCells(p, x, y, number);
  }
}

int PaneRenderer::PaintRows(QPainter& p, int side, int& firstRow, int& y) {
  PaintLineNumbers(p, side, firstRow);
  const int rows = Rows_.RowCount();
  const bool folders = Scene_.FolderView;
  const bool hex = Scene_.HexPair;
  const bool tree = folders && O_.TreeView;
  // In-line compare is used for text rows when TextDiffDetect is positive and for hex rows when
  // HexDetailed is set; folder lists compare differing rows regardless.
  const bool inLine = !folders && ((!hex && O_.TextDiffDetect > 0) || (hex && O_.HexDetailed));
  while (y < L_.PaneBottom - L_.RowHeight) {
    // Slots past the last row are left empty but still counted, so on return y always reaches the
    // bottom and firstRow may exceed RowCount.
    if (firstRow < rows) {
      const int row = firstRow;
      // Row_ must be filled before any painter runs, because SetRowColors and PaintTreeRow read
      // it.
      Row_.ProblemL = Rows_.Problem(1, row);
      Row_.ProblemR = Rows_.Problem(2, row);
      Row_.MarkIsDiff = Rows_.Mark(row) == 2;
      const bool differs = Rows_.Differs(row) && !Scene_.FileViewMode;
      if (!folders) {
        const std::vector<std::uint8_t>& marks = Rows_.Marks(side, row);
        // Per-character marks take precedence over the in-line compare, and the compare is used
        // only when both sides have the row.
        if (!marks.empty())
          PaintMarkupRow(p, side, row, y, marks);
        else if (inLine && differs && Rows_.BothPresent(row))
          PaintComparedRow(p, side, row, y, true);
        else
          PaintPlainRow(p, side, row, y, 0);
      } else if (!tree) {
        if (differs && Rows_.BothPresent(row))
          PaintComparedRow(p, side, row, y, true);
        else
          PaintPlainRow(p, side, row, y, 0);
      } else {
        PaintTreeRow(p, side, row, y);
      }
    }
    ++firstRow;
    y += L_.RowHeight;
  }
  if (tree) {
    // Rules between the information columns.
    p.setPen(kRuleColour);
    // Rules are drawn at sections 2 to 4 on the left or 8 to 10 on the right, each only when its
    // width is positive.
    const int base = side == 1 ? 2 : 8;
    for (int i = base; i < base + 3; ++i)
      if (L_.SectionWidth[i] > 0)
        p.drawLine(L_.ColumnX[i], L_.PaneTop, L_.ColumnX[i], L_.PaneBottom);
  }
  return y;
}

void PaneRenderer::PaintPane(QPainter& p, int side) {
  p.setFont(*Scene_.Font);
  // The row and y counters are local, so the values PaintRows leaves in them are discarded here.
  int firstRow = Scene_.FirstRow;
  int y = L_.PaneTop;
  PaintRows(p, side, firstRow, y);
}

void PaneRenderer::PaintMidStrip(QPainter& p, const QRect& rect) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(C_.DiffCol));
  const int rows = Rows_.RowCount();
  int row = Scene_.FirstRow;
  const int w = rect.width();
  // The strip's own coordinates start at 0 and stop at the same last full slot as the rows.
  for (int y = 0; y < rect.height() - L_.RowHeight && row < rows; y += L_.RowHeight, ++row) {
    if (!Rows_.Differs(row)) continue;
    // Folders have no time of their own, and an entry missing on a side
    // has nothing to be newer than.
    if (Scene_.FolderView && (Rows_.FolderState(row) != fsNotFolder || !Rows_.BothPresent(row)))
      continue;
    // A positive result draws a triangle pointing right and a negative one a triangle pointing
    // left; equal times draw nothing.
    const int newer = CompareFileTimes(Rows_.Time(1, row), Rows_.Time(2, row));
    if (newer == 0) continue;
    const int mid = y + L_.RowHeight / 2;
    // The arrow's half-height is a third of the row height but at least 3 pixels: 5 for rows of 15
    // pixels and 3 for rows of 6. The arrow is 12 pixels wide, centred in the strip.
    const int h = std::max(L_.RowHeight / 3, 3);
    QPolygon arrow;
    if (newer > 0)
      arrow << QPoint(w / 2 - 6, mid - h) << QPoint(w / 2 + 6, mid) << QPoint(w / 2 - 6, mid + h);
    else
      arrow << QPoint(w / 2 + 6, mid - h) << QPoint(w / 2 - 6, mid) << QPoint(w / 2 + 6, mid + h);
    p.drawPolygon(arrow);
  }
}
