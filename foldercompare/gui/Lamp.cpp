/*
 * Paints a lamp as ten nested rounds or squares, outermost first, each lighter than the one
 * outside it. Colours are kept as 0x00BBGGRR values, passed through ResolveColor and converted
 * with FromBgr. Setters ignore unchanged values and call Changed, which repaints only while auto
 * refresh is on. Changing the radius or the text resizes or re-places the caption.
 */
#include "foldercompare/gui/Lamp.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "foundation/settings/ColorMath.h"

namespace {

QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Each component is clamped to 0..255, so RingColor's subtractions below 0 give 0.
std::uint32_t Bgr(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}

}  // namespace

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
  // 26 pixels match the default radius of 11: 11 * 2 + 4.
  setFixedSize(26, 26);
  setAttribute(Qt::WA_TranslucentBackground);
}

void Lamp::Changed() {
  if (AutoRefresh_) update();
}

void Lamp::SetDrawBorder(bool on) {
  if (on == DrawBorder_) return;
  DrawBorder_ = on;
  Changed();
}

void Lamp::SetRadius(int radius) {
  if (radius == Radius_) return;
  Radius_ = radius;
  int h = radius * 2 + 4;
  setFixedSize(h, h);
  PlaceText();
  Changed();
}

void Lamp::SetLedColor(std::uint32_t color) {
  if (color == LedColor_) return;
  LedColor_ = color;
  Changed();
}

void Lamp::SetFrameColor(std::uint32_t color) {
  if (color == FrameColor_) return;
  FrameColor_ = color;
  Changed();
}

void Lamp::SetFrameStyle(Qt::PenStyle style) { FrameStyle_ = style; }

void Lamp::SetLedStyle(LampStyle style) {
  if (style == LedStyle_) return;
  LedStyle_ = style;
  Changed();
}

void Lamp::SetAutoRefresh(bool on) {
  if (on == AutoRefresh_) return;
  // Turning refresh back on repaints once, to show changes made while it was off.
  AutoRefresh_ = on;
  if (on) Changed();
}

void Lamp::SetIntensify(bool on) {
  if (on == Intensify_) return;
  Intensify_ = on;
  Changed();
}

void Lamp::SetText(const QString& text) {
  if (text == Text_) return;
  Text_ = text;
  PlaceText();
  Changed();
}

void Lamp::PlaceText() {
  QFontMetrics m(font());
  // Centres the text horizontally and places it around a third of the height. Example: width 26
  // and a text 10 pixels wide give x = 8.
  TextPos_ =
      QPoint(width() / 2 - m.horizontalAdvance(Text_) / 2, height() / 3 - m.height() / 2 + 4);
}

std::uint32_t Lamp::RingColor(int k) const {
  std::uint32_t c = ResolveColor(LedColor_);
  int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (Intensify_) {
    r = std::min(r + 96, 255);
    g = std::min(g + 96, 255);
    b = std::min(b + 64, 255);
  }
  // The darkening falls by 10 per ring, from 100 at the outer ring to 10 at the centre, or from 60
  // to 6 when intensified. Example: LED (0, 255, 0) gives ring 0 (0, 155, 0) and ring 9 (0, 245,
  // 0).
  int d = Intensify_ ? 60 - 6 * k : 100 - 10 * k;
  return Bgr(r - d, g - d, b - d);
}

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double step = Radius_ / 10.0;
  QPen pen(FromBgr(ResolveColor(FrameColor_)), 2, FrameStyle_);
  QRectF r = outer;
  for (int k = 0; k < 10; ++k) {
    // Only the outer ring gets the frame pen.
    p.setPen(k == 0 ? pen : QPen(Qt::NoPen));
    p.setBrush(FromBgr(RingColor(k)));
    if (LedStyle_ == lsRound)
      p.drawEllipse(r);
    else
      p.drawRect(r);
    // Each next ring is inset by round((k + 1) * radius / 10) on each side. Example: radius 11
    // gives insets 1, 2, 3, 4, 6, 7, 8, 9, 10.
    double shrink = std::round((k + 1) * step);
    r = outer.adjusted(shrink, shrink, -shrink, -shrink);
  }
  if (DrawBorder_) {
    // The border is drawn without antialiasing on the rect less one pixel, so the 1-pixel line
    // falls on whole pixels inside the widget.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  if (!Text_.isEmpty()) {
    p.setClipRect(outer);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // drawText takes a baseline, so the ascent is added to the stored top of the text.
    p.drawText(TextPos_.x(), TextPos_.y() + QFontMetrics(font()).ascent(), Text_);
  }
}
