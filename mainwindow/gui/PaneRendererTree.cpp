// The folder tree's rows: the name after its tree lines and icon, the size,
// time and attribute columns, and the mark of a realigned folder.
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <string>

#include "foundation/files/FileInfo.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/text/Utf8Cells.h"
#include "mainwindow/gui/PaneRenderer.h"

namespace {

const QColor kTreeColour(0x80, 0x80, 0x80);

// A folder whose name the folder compare realigned (character 160 as the
// second character of the row text) is drawn with a mark.
bool IsMarkedFolderText(const std::string& text) {
  const std::size_t first = Utf8CellLen(text, 0);
  return first < text.size() && Utf8DecodeCell(text, first) == PaneRenderer::kFillerChar;
}

// The marked folder: a dot in the difference colour over the icon's corner.
void PaintFolderMark(QPainter& p, const QRect& box, const QColor& colour) {
  const int d = std::max(box.width() / 2, 4);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(colour);
  p.drawEllipse(QRect(box.right() - d + 1, box.bottom() - d + 1, d, d));
  p.restore();
}

}  // namespace

void PaneRenderer::PaintTreeLines(QPainter& p, int side, int row, int y) {
  const int level = Rows_.Level(row);
  if (level < 1) return;
  p.setPen(kTreeColour);
  p.setBrush(kTreeColour);
  const int mid = y + L_.RowHeight / 2;
  Rows_.TreeLevels(side, row, TreeLevels_);
  bool own = true;
  for (const TreeLevel& line : TreeLevels_) {
    const int x = TextX(side) + (line.Level - 1) * L_.CharWidth * 2 + 8;
    const bool follows = line.SiblingFollows;
    if (own || follows) {
      const int top = own ? y - 2 : y - L_.RowHeight;
      p.drawLine(x, top, x, follows ? y + L_.RowHeight : mid);
    }
    if (own) {
      p.drawLine(x, mid, x + L_.CharWidth * 3 / 2, mid);
      if (follows) p.drawEllipse(QRect(x - 2, mid - 2, 5, 5));
    }
    own = false;
  }
  p.setBrush(Qt::NoBrush);
}

void PaneRenderer::PaintTreeRow(QPainter& p, int side, int row, int y) {
  const int level = Rows_.Level(row);
  const int indent = level * 2 + 3;
  PaintPlainRow(p, side, row, y, indent);
  const bool problem = Rows_.Problem(side, row);
  const ColorSet& c = C_;
  p.setPen(ToQColor(Row_.ProblemL || Row_.ProblemR ? c.OrphanedCol
                    : side == 1                    ? c.TextColL
                                                   : c.TextColR));
  const int base = side == 1 ? 0 : 6;
  auto info = [&](int section, const std::string& text) {
    if (L_.SectionWidth[base + section] <= 0 || text.empty()) return;
    const int n = TextCells(text);
    // Each text stays inside its own column.
    p.save();
    p.setClipRect(
        QRect(L_.ColumnX[base + section] + 1, y, L_.SectionWidth[base + section] - 2, L_.RowHeight),
        Qt::IntersectClip);
    // Sizes stand right-aligned, the other columns from the left.
    const int margin = std::max(L_.CharWidth / 2, 2);
    const int x = section == 2 ? L_.ColumnX[base + section] + L_.SectionWidth[base + section] -
                                     margin - n * L_.CharWidth
                               : L_.ColumnX[base + section] + margin;
    DrawCells(p, x, y, text);
    p.restore();
  };
  if (O_.ShowSize) info(2, problem ? std::string() : Rows_.SizeText(side, row));
  if (O_.ShowTime) info(3, problem ? std::string() : FileTimeToStr(Rows_.Time(side, row)));
  if (O_.ShowAttr) info(4, AttrToStr(Rows_.Attributes(side, row)));
  PaintTreeLines(p, side, row, y);
  const FolderStateCode state = Rows_.FolderState(row);
  const QStyle::StandardPixmap kind = state == fsNotFolder  ? QStyle::SP_FileIcon
                                      : state == fsExpanded ? QStyle::SP_DirOpenIcon
                                                            : QStyle::SP_DirClosedIcon;
  const int icon = std::min(Scene_.IconSize, L_.RowHeight);
  const int x = TextX(side) + level * L_.CharWidth * 2 + (3 * L_.CharWidth - icon) / 2;
  const QRect box(x, y + (L_.RowHeight - icon) / 2, icon, icon);
  Scene_.Style->standardIcon(kind).paint(&p, box);
  if (state != fsNotFolder && IsMarkedFolderText(Rows_.Text(side, row)))
    PaintFolderMark(p, box, ToQColor(C_.DiffCol));
}
