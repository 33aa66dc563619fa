/*
 * Builds tool-button icons by drawing vector pictures in code: each picture is a function that
 * paints on a 24-unit grid, Render scales it to a pixel size and MakeIcon stacks four sizes into
 * one QIcon. Small helpers draw the shared shapes (sheets, folders, arrows, crosses, funnels,
 * gears), and two lookup functions pick a picture by image-list index or by glyph; an index or
 * glyph without a picture gives an empty function and so a null icon. SetToolImage and SetToolHint
 * attach the results to actions.
 */
#include "mainwindow/gui/ToolBarIcons.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <functional>

namespace {

// Every picture is drawn on a grid of 24 x 24 units.
constexpr int kUnits = 24;

const QColor kInk(55, 55, 60);
const QColor kPaper(255, 255, 255);
const QColor kFolder(238, 196, 78);
const QColor kBlue(38, 96, 200);
const QColor kGreen(34, 146, 62);
const QColor kRed(204, 36, 36);

using DrawFunc = std::function<void(QPainter&)>;

// The scale maps the 24-unit grid onto the pixmap, so at size 48 one unit is two pixels; the
// transparent fill keeps the tool bar showing around the shapes.
QPixmap Render(const DrawFunc& draw, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(double(size) / kUnits, double(size) / kUnits);
  draw(p);
  return pixmap;
}

QIcon MakeIcon(const DrawFunc& draw) {
  QIcon icon;
  // Qt picks the stored pixmap nearest the size a button asks for.
  for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(draw, size));
  return icon;
}

QPen Pen(const QColor& c, double width = 1.2) {
  // Round caps and joins keep short strokes and corners soft when scaled down.
  return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded corner and a few text lines.
void Page(QPainter& p, const QRectF& r) {
  // The folded corner takes 30% of the shorter side: a 14 x 20 sheet folds 4.2 units.
  const double fold = std::min(r.width(), r.height()) * 0.3;
  QPolygonF sheet;
  sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
        << r.bottomRight() << r.bottomLeft();
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawPolygon(sheet);
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
  p.setPen(Pen(QColor(140, 140, 150), 1.0));
  // Text lines start 2 units below the fold, every 2.5 units, and stop 1.5 units above the bottom
  // edge.
  for (double y = r.top() + fold + 2; y < r.bottom() - 1.5; y += 2.5)
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Folder(QPainter& p, const QRectF& r, const QColor& fill = kFolder) {
  QPainterPath path;
  // The tab runs along the left 40% of the top; the rest of the top sits 2 units lower.
  const double tab = r.width() * 0.4;
  path.moveTo(r.left(), r.top() + 2);
  path.lineTo(r.left() + 1, r.top());
  path.lineTo(r.left() + tab, r.top());
  path.lineTo(r.left() + tab + 2, r.top() + 2);
  path.lineTo(r.right(), r.top() + 2);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Pen(kInk));
  p.setBrush(fill);
  p.drawPath(path);
}

// A thick arrow from one point to another, its head at the end.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
  const QLineF line(from, to);
  const QLineF unit = line.unitVector();
  const QPointF d(unit.dx(), unit.dy());
  const QPointF n(-d.y(), d.x());
  const double head = 5.5;
  // The shaft stops at the head's base, 5.5 units before the tip, so the wide round-capped line
  // does not show past the point.
  const QPointF base = to - d * head;
  p.setPen(Pen(c, 2.6));
  p.drawLine(from, base);
  p.setPen(Pen(c, 1.0));
  p.setBrush(c);
  // The head's corners sit 0.75 × 5.5 = 4.125 units each side of the line, along the normal n.
  p.drawPolygon(QPolygonF() << to << base + n * head * 0.75 << base - n * head * 0.75);
}

// A filled triangle pointing down (or up) in a box.
void Chevron(QPainter& p, const QRectF& r, bool down, const QColor& c) {
  QPolygonF t;
  if (down)
    t << r.topLeft() << r.topRight() << QPointF(r.center().x(), r.bottom());
  else
    t << r.bottomLeft() << r.bottomRight() << QPointF(r.center().x(), r.top());
  // The outline is a darker shade of the fill.
  p.setPen(Pen(c.darker(130), 1.0));
  p.setBrush(c);
  p.drawPolygon(t);
}

void Cross(QPainter& p, const QPointF& centre, double half, const QColor& c = kRed) {
  p.setPen(Pen(c, 2.8));
  p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
  p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// A small square with a plus or minus, as the folder tree draws it.
void TreeBox(QPainter& p, const QRectF& r, bool plus) {
  p.setPen(Pen(kInk, 1.0));
  p.setBrush(kPaper);
  p.drawRect(r);
  p.setPen(Pen(kBlue, 1.6));
  const QPointF c = r.center();
  // Each bar stops 1.5 units inside the edge: in a 9-unit box it reaches 3 units from the centre.
  const double h = r.width() / 2 - 1.5;
  p.drawLine(c + QPointF(-h, 0), c + QPointF(h, 0));
  if (plus) p.drawLine(c + QPointF(0, -h), c + QPointF(0, h));
}

void Label(QPainter& p, const QRectF& r, const QString& text, double pixelSize) {
  QFont f = p.font();
  f.setBold(true);
  // The size is cut to a whole number, and it counts in grid units because the painter is scaled.
  f.setPixelSize(static_cast<int>(pixelSize));
  p.setFont(f);
  p.setPen(kInk);
  p.drawText(r, Qt::AlignCenter, text);
}

void Frame(QPainter& p, const QRectF& r) {
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawRoundedRect(r, 2, 2);
}

void Funnel(QPainter& p, bool filled) {
  QPolygonF f;
  // The funnel spans the 24-unit grid, a wide top narrowing to a spout.
  f << QPointF(2, 3) << QPointF(18, 3) << QPointF(12, 11) << QPointF(12, 19) << QPointF(8, 21)
    << QPointF(8, 11);
  p.setPen(Pen(kInk));
  p.setBrush(filled ? QColor(120, 160, 225) : kPaper);
  p.drawPolygon(f);
}

// The mark of a filter in the lower right corner of the funnel.
void FilterMark(QPainter& p, int filter) {
  // The badge sits over the funnel's lower right, reaching 23 units, one short of the edge.
  const QRectF badge(13, 12, 10, 10);
  p.setPen(Pen(kInk, 1.0));
  p.setBrush(kPaper);
  p.drawEllipse(badge);
  const QPointF c = badge.center();
  // Values other than 1 to 4 leave the badge empty.
  switch (filter) {
    case 1:  // different: an unequal sign
      p.setPen(Pen(kRed, 1.5));
      p.drawLine(c + QPointF(-3, -1.5), c + QPointF(3, -1.5));
      p.drawLine(c + QPointF(-3, 1.5), c + QPointF(3, 1.5));
      p.drawLine(c + QPointF(1.8, -3.5), c + QPointF(-1.8, 3.5));
      break;
    case 2:  // equal
      p.setPen(Pen(kGreen, 1.5));
      p.drawLine(c + QPointF(-3, -1.5), c + QPointF(3, -1.5));
      p.drawLine(c + QPointF(-3, 1.5), c + QPointF(3, 1.5));
      break;
    case 3:  // orphans: a plus
    case 4:  // no orphans: the plus struck out
      p.setPen(Pen(kBlue, 1.6));
      p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
      p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
      if (filter == 4) {
        p.setPen(Pen(kRed, 1.4));
        p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
      }
      break;
    default:
      break;
  }
}

void Gear(QPainter& p) {
  const QPointF c(12, 12);
  p.setPen(Pen(kInk, 1.0));
  p.setBrush(QColor(150, 155, 165));
  for (int i = 0; i < 8; ++i) {
    p.save();
    p.translate(c);
    p.rotate(i * 45.0);
    // Each tooth is drawn in a frame turned about the centre, from 10.5 to 5.5 units above it, so
    // eight teeth at 45° ring the 7.5-unit body drawn over their inner ends.
    p.drawRect(QRectF(-2, -10.5, 4, 5));
    p.restore();
  }
  p.drawEllipse(c, 7.5, 7.5);
  p.setBrush(kPaper);
  p.drawEllipse(c, 3, 3);
}

void TreeLines(QPainter& p) {
  p.setPen(Pen(kInk, 1.2));
  p.drawLine(QPointF(5, 7), QPointF(5, 19));
  p.drawLine(QPointF(5, 13), QPointF(10, 13));
  p.drawLine(QPointF(5, 19), QPointF(10, 19));
  Folder(p, QRectF(2, 2, 8, 6));
  Folder(p, QRectF(10, 10, 8, 6));
  Page(p, QRectF(11, 16.5, 6, 6));
}

void ListLines(QPainter& p) {
  for (int i = 0; i < 4; ++i) {
    const double y = 4 + i * 5;
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(i % 2 ? kPaper : kFolder);
    p.drawRect(QRectF(2, y, 4, 3.5));
    p.setPen(Pen(kInk, 1.6));
    p.drawLine(QPointF(8.5, y + 1.8), QPointF(21, y + 1.8));
  }
}

void Pictures(QPainter& p, int target) {
  const QRectF left(1.5, 5, 10, 14);
  const QRectF right(12.5, 5, 10, 14);
  for (int side = 1; side <= 2; ++side) {
    const QRectF r = side == 1 ? left : right;
    p.setPen(Pen(kInk, 1.0));
    // The target side is dark and the other light blue; target 1 is the left picture.
    p.setBrush(side == target ? QColor(20, 20, 20) : QColor(120, 180, 235));
    p.drawRect(r);
  }
  // A small bright patch on the target: the pixels that differ.
  const QRectF t = target == 1 ? left : right;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 90, 60));
  p.drawEllipse(t.center() + QPointF(1, 2), 2.5, 2.5);
}

// Numbers follow the image-list meanings listed in the header; any other index returns an empty
// function.
DrawFunc DrawingOfIndex(int index) {
  switch (index) {
    case 2:
      return [](QPainter& p) { Page(p, QRectF(5, 2, 14, 20)); };
    case 3:
      return [](QPainter& p) {
        Frame(p, QRectF(1.5, 5, 21, 14));
        Label(p, QRectF(1.5, 5, 21, 14), "HEX", 9);
      };
    case 6:
    case 7:
      return [index](QPainter& p) {
        // Index 6 draws the sheet on the left and the arrow pointing right; index 7 mirrors both.
        const bool right = index == 6;
        Page(p, QRectF(right ? 2 : 11, 2, 11, 15));
        Arrow(p, QPointF(right ? 6 : 18, 19), QPointF(right ? 22 : 2, 19), kGreen);
      };
    case 8:
      return [](QPainter& p) {
        Page(p, QRectF(3, 2, 13, 18));
        Cross(p, QPointF(17, 17), 4);
      };
    case 9:
      return [](QPainter& p) {
        Page(p, QRectF(7, 1, 12, 16));
        Page(p, QRectF(3, 5, 12, 16));
        Cross(p, QPointF(17, 18), 4);
      };
    case 12:
      return [](QPainter& p) {
        Page(p, QRectF(1.5, 3, 10, 16));
        Page(p, QRectF(12.5, 3, 10, 16));
        Cross(p, QPointF(16.5, 17), 4.5);
      };
    case 16:
      return TreeLines;
    case 17:
      return ListLines;
    case 18:
      return [](QPainter& p) {
        Page(p, QRectF(1.5, 3, 10, 17));
        Page(p, QRectF(12.5, 3, 10, 17));
      };
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
      return [index](QPainter& p) {
        // Index 19 is an empty funnel with no badge; 20 to 23 fill it and add marks 1 to 4, so 21
        // shows the green equal sign.
        Funnel(p, index != 19);
        if (index != 19) FilterMark(p, index - 19);
      };
    case 24:
      return [](QPainter& p) {
        Folder(p, QRectF(2, 4, 17, 14));
        TreeBox(p, QRectF(13, 12, 9, 9), true);
      };
    default:
      return {};
  }
}

DrawFunc DrawingOfGlyph(ToolGlyph glyph) {
  switch (glyph) {
    case ToolGlyph::OpenFolders:
      return [](QPainter& p) {
        Folder(p, QRectF(7, 3, 15, 12), kFolder.darker(115));
        Folder(p, QRectF(2, 9, 15, 12));
      };
    case ToolGlyph::Settings:
      return Gear;
    case ToolGlyph::NextDiff:
    case ToolGlyph::PrevDiff:
      return [glyph](QPainter& p) {
        // NextDiff puts the red bar at the bottom with the arrow pointing down onto it; PrevDiff
        // flips both.
        const bool down = glyph == ToolGlyph::NextDiff;
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(250, 170, 170));
        p.drawRect(QRectF(2, down ? 18 : 2, 20, 4));
        Arrow(p, QPointF(12, down ? 2 : 22), QPointF(12, down ? 17 : 7), kBlue);
      };
    case ToolGlyph::CollapseAll:
      return [](QPainter& p) {
        Folder(p, QRectF(2, 4, 17, 14));
        TreeBox(p, QRectF(13, 12, 9, 9), false);
      };
    case ToolGlyph::NextFile:
    case ToolGlyph::PrevFile:
      return [glyph](QPainter& p) {
        Page(p, QRectF(2, 2, 13, 19));
        Chevron(p, QRectF(14, 7, 9, 10), glyph == ToolGlyph::NextFile, kGreen);
      };
    case ToolGlyph::XorLeft:
      return [](QPainter& p) { Pictures(p, 1); };
    case ToolGlyph::XorRight:
      return [](QPainter& p) { Pictures(p, 2); };
    case ToolGlyph::OneToOne:
      return [](QPainter& p) {
        Frame(p, QRectF(1.5, 4, 21, 16));
        Label(p, QRectF(1.5, 4, 21, 16), "1:1", 10);
      };
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

}  // namespace

QIcon ImageListIcon(int index) {
  const DrawFunc draw = DrawingOfIndex(index);
  // An empty function means no picture, so the button gets a null icon.
  return draw ? MakeIcon(draw) : QIcon();
}

QIcon ToolGlyphIcon(ToolGlyph glyph) {
  const DrawFunc draw = DrawingOfGlyph(glyph);
  return draw ? MakeIcon(draw) : QIcon();
}

void SetToolImage(QAction* action, int index) {
  // Nothing is redrawn when the action already shows this index; a missing property reads as 0,
  // and the null-icon test keeps a fresh action from being skipped.
  if (action->property("ImageIndex").toInt() == index && !action->icon().isNull()) return;
  action->setIcon(ImageListIcon(index));
  action->setProperty("ImageIndex", index);
}

void SetToolHint(QAction* action, const QString& hint) {
  action->setToolTip(hint);
  // The tool tip keeps the hint as given; only the action text is trimmed.
  action->setText(hint.trimmed());
}
