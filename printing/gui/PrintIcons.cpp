/*
 * Draws each tool-button picture with QPainter in a fixed 24-by-24 coordinate square and packs it
 * into a QIcon. PrintGlyphIcon renders the picture twice, at 1× and 2× pixel size, onto
 * transparent pixmaps. It scales the painter so that Draw always works in the same 24-unit
 * coordinates. Draw picks the shapes for one glyph and shares the helpers Page, Lines, Printer,
 * Magnifier, Arrow and TwoWay. Each helper sets its own pen and brush, and leaves them set for
 * whatever Draw paints after it in the same case.
 */
#include "printing/gui/PrintIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Side of the drawing square in logical units; every coordinate below assumes a 0 to 24 range, and
// the toolbar asks for icons of this size.
constexpr int kSize = 24;
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(30, 90, 180);

void Page(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(kPaper);
  p.drawRect(r);
}

void Lines(QPainter& p, const QRectF& r) {
  p.setPen(QPen(QColor(120, 120, 120), 1));
  for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// Drawn back to front: the paper going in, the body over it, then the paper coming out drawn last
// so it sits in front of the body.
void Printer(QPainter& p) {
  Page(p, QRectF(7, 3, 10, 7));
  p.setBrush(QColor(170, 170, 170));
  p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
  Page(p, QRectF(7, 14, 10, 7));
}

// A magnifying glass with an optional sign in it: '+', '-' or none.
void Magnifier(QPainter& p, char sign) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(kPaper);
  p.drawEllipse(QRectF(3, 3, 12, 12));
  p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14, 14), QPointF(20.5, 20.5));
  p.setPen(QPen(kBlue, 2));
  // A '-' draws only the bar and a '+' adds the upright; any other character, such as the ' ' used
  // for Zoom, leaves the lens empty.
  if (sign == '+' || sign == '-') p.drawLine(QPointF(6, 9), QPointF(12, 9));
  if (sign == '+') p.drawLine(QPointF(9, 6), QPointF(9, 12));
}

// Triangles pointing left (dir -1) or right (dir 1), with a bar at the end
// for the first and last page.
void Arrow(QPainter& p, int dir, bool bar) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  // For dir 1 the triangle's back edge is at x 8 and its tip at 17, with the bar at 18 to 20.5
  // just past the tip; any other dir mirrors it (tip 7, back 16, bar 4 to 6.5).
  const qreal tip = dir > 0 ? 17 : 7;
  const qreal back = dir > 0 ? 8 : 16;
  p.drawPolygon(QPolygonF({QPointF(back, 5), QPointF(tip, 12), QPointF(back, 19)}));
  if (bar) p.drawRect(QRectF(dir > 0 ? 18 : 4, 5, 2.5, 14));
}

void TwoWay(QPainter& p, bool horizontal) {
  p.setPen(QPen(kBlue, 1.6));
  p.setBrush(kBlue);
  const QPointF a = horizontal ? QPointF(2, 12) : QPointF(12, 2);
  const QPointF b = horizontal ? QPointF(22, 12) : QPointF(12, 22);
  p.drawLine(a, b);
  // n is the arrowhead's half-width across the line and d its length along it, so each head points
  // outward from its end; horizontally the left head is (2,12), (6,15), (6,9).
  const QPointF n = horizontal ? QPointF(0, 3) : QPointF(3, 0);
  const QPointF d = horizontal ? QPointF(4, 0) : QPointF(0, 4);
  p.drawPolygon(QPolygonF({a, a + d + n, a + d - n}));
  p.drawPolygon(QPolygonF({b, b - d + n, b - d - n}));
}

void Draw(QPainter& p, PrintGlyph glyph) {
  switch (glyph) {
    case PrintGlyph::Open: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(QRectF(2, 6, 18, 14));
      p.setBrush(QColor(250, 220, 120));
      // The front flap is a slanted quadrilateral drawn over the folder's back so it hides the
      // back's lower part.
      p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(22, 11), QPointF(19, 20), QPointF(2, 20)}));
      return;
    }
    case PrintGlyph::Save:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kBlue);
      p.drawRect(QRectF(3, 3, 18, 18));
      p.setBrush(kPaper);
      p.drawRect(QRectF(6, 3, 12, 7));
      p.drawRect(QRectF(7, 14, 10, 7));
      return;
    case PrintGlyph::PageSetup:
      Page(p, QRectF(5, 2, 14, 20));
      p.setPen(QPen(kBlue, 1, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(8, 5, 8, 14));
      return;
    case PrintGlyph::PrinterSetup:
      Printer(p);
      p.setPen(QPen(kBlue, 2));
      p.drawEllipse(QRectF(14, 14, 7, 7));
      return;
    case PrintGlyph::PrintableArea:
      Page(p, QRectF(5, 2, 14, 20));
      p.setPen(QPen(Qt::red, 1.4));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(7.5, 4.5, 9, 15));
      return;
    case PrintGlyph::Print:
      Printer(p);
      return;
    case PrintGlyph::ZoomOut:
      Magnifier(p, '-');
      return;
    case PrintGlyph::Zoom:
      Magnifier(p, ' ');
      return;
    case PrintGlyph::ZoomIn:
      Magnifier(p, '+');
      return;
    case PrintGlyph::Grayscale: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kPaper);
      p.drawEllipse(QRectF(3, 3, 18, 18));
      QPainterPath half;
      half.moveTo(12, 3);
      // Qt angles run counter-clockwise from 3 o'clock, so starting at 90° (the top, where moveTo
      // put the pen) and sweeping 180° traces the left half; closeSubpath joins the bottom back to
      // the top through the centre.
      half.arcTo(QRectF(3, 3, 18, 18), 90, 180);
      half.closeSubpath();
      p.setBrush(QColor(90, 90, 90));
      p.drawPath(half);
      return;
    }
    case PrintGlyph::FirstPage:
      Arrow(p, -1, true);
      return;
    case PrintGlyph::PriorPage:
      Arrow(p, -1, false);
      return;
    case PrintGlyph::NextPage:
      Arrow(p, 1, false);
      return;
    case PrintGlyph::LastPage:
      Arrow(p, 1, true);
      return;
    case PrintGlyph::ActualSize:
      Page(p, QRectF(4, 2, 16, 20));
      p.setPen(kBlue);
      p.setFont(QFont("DejaVu Sans", 6, QFont::Bold));
      p.drawText(QRectF(4, 2, 16, 20), Qt::AlignCenter, "1:1");
      return;
    case PrintGlyph::PageWidth:
      Page(p, QRectF(4, 4, 16, 16));
      Lines(p, QRectF(4, 4, 16, 16));
      TwoWay(p, true);
      return;
    case PrintGlyph::PageHeight:
      Page(p, QRectF(4, 4, 16, 16));
      Lines(p, QRectF(4, 4, 16, 16));
      TwoWay(p, false);
      return;
    case PrintGlyph::WholePage:
      p.setPen(QPen(kBlue, 1.2, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2, 2, 20, 20));
      Page(p, QRectF(7, 5, 10, 14));
      Lines(p, QRectF(7, 5, 10, 14));
      return;
  }
}

}  // namespace

QIcon PrintGlyphIcon(PrintGlyph glyph) {
  QIcon icon;
  // QIcon keeps both pixmaps and picks the one nearest the requested pixel size, so a 24-unit
  // button on a 2× screen gets the 48-pixel picture rather than a stretched one.
  for (int scale : {1, 2}) {
    QPixmap pixmap(kSize * scale, kSize * scale);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With the painter scaled, the same unit coordinates fill the 48-pixel pixmap at scale 2.
    p.scale(scale, scale);
    Draw(p, glyph);
    // The painter is ended before the pixmap is handed to the icon, so all drawing is finished
    // before it is copied in.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
