#include "mainwindow/gui/CellText.h"

#include <QString>
#include <algorithm>

namespace {

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool IsPrintableAscii(char32_t cp) { return cp >= 0x20 && cp < 0x7F; }

// The characters [from, to) of row as a string (a byte that stands alone
// as its Latin-1 character, as everywhere in the panes).
QString ClusterString(const CellRow& row, std::size_t from, std::size_t to) {
  QString s;
  for (std::size_t ch = from; ch < to; ++ch) {
    const char32_t cp = Utf8DecodeCell(row.Text(), row.Grid().CharByte(ch));
    if (cp == U'\t') continue;
    const char32_t one[1] = {cp};
    s += QString::fromUcs4(one, 1);
  }
  return s;
}

// One character (with its marks) centred in its cells, or narrowed to them
// when its glyph is wider, so that it never covers a neighbour.
void DrawCluster(QPainter& p, qreal x, qreal baseline, const QString& s, qreal width,
                 qreal advance) {
  if (advance > width + 0.5) {
    p.save();
    p.translate(x, baseline);
    p.scale(width / advance, 1.0);
    p.drawText(QPointF(0, 0), s);
    p.restore();
    return;
  }
  p.drawText(QPointF(x + (width - advance) / 2, baseline), s);
}

}  // namespace

CellMetrics CellMetrics::Of(const QFont& font, const QPaintDevice* device, int charWidth) {
  const QFontMetricsF fm = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
  CellMetrics m;
  m.CharWidth = std::max(charWidth, 1);
  m.Ascent = qRound(fm.ascent());
  m.AsciiAdvance = fm.horizontalAdvance(QChar('M'));
  QString all;
  bool each = true;
  for (char16_t c = 0x20; c < 0x7F; ++c) {
    all += QChar(c);
    const qreal advance = fm.horizontalAdvance(QChar(c));
    each = each && advance == m.CharWidth;
    m.FixedPitch = m.FixedPitch && advance == m.AsciiAdvance;
  }
  // The whole set measured as one string too: spacing or kerning between
  // glyphs would move a run off the grid although each glyph is on it.
  m.RunsOnGrid = each && fm.horizontalAdvance(all) == qreal(all.size()) * m.CharWidth;
  return m;
}

CellRow::CellRow(std::string text, int tabSize) : Text_(std::move(text)), Grid_(Text_, tabSize) {}

std::string_view CellRow::ClusterAt(int cell) const {
  if (cell < 0) return {};
  const std::size_t ch = Grid_.CellChar(static_cast<std::size_t>(cell));
  if (ch >= Grid_.CharCount()) return {};
  const std::size_t a = Grid_.CharByte(ch);
  const std::size_t b = Grid_.CharByte(Grid_.ClusterEnd(ch));
  return std::string_view(Text_).substr(a, b - a);
}

int CellRow::ClusterCell(int cell) const {
  if (cell < 0 || cell >= Cells()) return cell;
  return static_cast<int>(Grid_.CharCell(Grid_.CellChar(static_cast<std::size_t>(cell))));
}

void DrawCellRange(QPainter& p, const CellMetrics& m, int x, int y, const CellRow& row, int first,
                   int count) {
  const Utf8CellGrid& g = row.Grid();
  first = std::max(first, 0);
  const int end = std::min(first + std::max(count, 0), row.Cells());
  if (first >= end) return;
  const int cw = m.CharWidth;
  const qreal baseline = y + m.Ascent;
  std::size_t ch = g.CellChar(static_cast<std::size_t>(first));
  // A wide character whose first half lies left of the range stays out.
  if (ch < g.CharCount() && static_cast<int>(g.CharCell(ch)) < first) ch = g.ClusterEnd(ch);
  QString run;  // printable ASCII on a font that keeps it on the grid
  int runCell = 0;
  auto flush = [&] {
    if (run.isEmpty()) return;
    p.drawText(QPointF(x + (runCell - first) * cw, baseline), run);
    run.clear();
  };
  QFontMetricsF wide(p.font(), p.device());
  while (ch < g.CharCount()) {
    const int cell = static_cast<int>(g.CharCell(ch));
    const std::size_t next = g.ClusterEnd(ch);
    const int cells = static_cast<int>(g.CharCell(next)) - cell;
    if (cell >= end || cell + cells > end) break;
    const char32_t cp = Utf8DecodeCell(row.Text(), g.CharByte(ch));
    const bool single = next == ch + 1;
    if (single && m.RunsOnGrid && IsPrintableAscii(cp)) {
      if (run.isEmpty()) runCell = cell;
      run += QChar(static_cast<char16_t>(cp));
    } else {
      flush();
      if (!IsControl(cp) && cp != U' ') {
        const QString s = ClusterString(row, ch, next);
        const qreal advance =
            single && IsPrintableAscii(cp) ? m.AsciiAdvance : wide.horizontalAdvance(s);
        DrawCluster(p, x + (cell - first) * cw, baseline, s, qreal(cells) * cw, advance);
      }
    }
    ch = next;
  }
  flush();
}

int TextCells(std::string_view text) { return static_cast<int>(Utf8LineCells(text, 1)); }
