/*
 * Draws the difference bar into Image. Rebuild fixes the rows-to-pixels Scale and the thumb
 * height, and bakes each row's mark colour into Colors, one entry per pixel row. Paint then draws
 * the frame, the stripes and the thumb for a top row. RowAtY and MarkedRowNear map pixels back to
 * rows with the same Scale, so SetPanelSize and Rebuild must come first.
 */
#include "mainwindow/ThumbnailBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/settings/ColorMath.h"

namespace {

// Nearest integer, ties to even.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// ResolveColor's result is 0x00BBGGRR, so the low byte is red.
QRgb ToRgb(std::uint32_t c) {
  const std::uint32_t p = ResolveColor(c);
  return qRgb(static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
              static_cast<int>((p >> 16) & 0xFF));
}

void HLine(QImage& image, int y, int x0, int x1, QRgb c) {
  if (y < 0 || y >= image.height()) return;
  auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
  for (int x = std::max(x0, 0); x <= x1 && x < image.width(); ++x) line[x] = c;
}

void VLine(QImage& image, int x, int y0, int y1, QRgb c) {
  if (x < 0 || x >= image.width()) return;
  for (int y = std::max(y0, 0); y <= y1 && y < image.height(); ++y)
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = c;
}

}  // namespace

void ThumbnailBar::SetPanelSize(int width, int height) {
  Width_ = std::max(width, 0);
  Height_ = std::max(height, 0);
  // Columns 0, 1, InnerWidth and InnerWidth+1 carry the thumb's sides; the stripes fill columns 2
  // to InnerWidth.
  InnerWidth = Width_ - 3;
}

void ThumbnailBar::SetColors(std::uint32_t back, std::uint32_t thumb) {
  BackColor = back;
  ThumbColor = thumb;
}

void ThumbnailBar::Rebuild(int rows, int pageRows, int rowHeight) {
  RowCount = std::max(rows, 0);
  PageRows = std::max(pageRows, 0);
  RowHeight = std::max(rowHeight, 1);
  BarHeight = std::max(Height_ - 2, 0);
  Colors.assign(static_cast<std::size_t>(BarHeight) + 2, 0);
  // When all rows fit, each gets Scale pixels, capped at RowHeight, and a capped bar has no thumb.
  // With 200 pixels and 10 rows of height 16, Scale 20 falls to 16 and the thumb height is 0.
  if (BarHeight >= RowCount) {
    Scale = static_cast<double>(BarHeight) / std::max(RowCount, 1);
    if (RowHeight <= Scale) {
      Scale = RowHeight;
      ThumbHeight = 0;
    } else {
      ThumbHeight = Round(PageRows * Scale);
    }
    PixelsPerRowInt = Round(Scale);
  } else {
    // When there are more rows than pixels, several rows share a pixel and the thumb keeps at
    // least 8 pixels. With 1000 rows in 100 pixels and 40 rows per page, Scale is 0.1 and the
    // thumb is 8 pixels high.
    Scale = static_cast<double>(BarHeight) / RowCount;
    PixelsPerRowInt = 0;
    ThumbHeight = std::max(8, Round(PageRows * Scale));
  }
  if (GetColor) {
    const int last = static_cast<int>(Colors.size()) - 1;
    for (int row = 0; row < RowCount; ++row) {
      const std::uint32_t c = GetColor(row);
      if (c == 0) continue;
      // Pixel row 0 is the frame line: the first rows' marks start below it,
      // or a difference near the top of a long view would never show.
      const int y0 = Round(row * Scale);
      // With PixelsPerRowInt 0, a row marks one pixel; rows sharing a pixel leave the last marked
      // row's colour.
      const int y1 = std::max(y0 + PixelsPerRowInt, 1);
      for (int y = std::max(y0, 1); y <= y1 && y <= last; ++y) Colors[y] = c;
    }
  }
  // A negative top row draws no thumb.
  Paint(-10000);
}

void ThumbnailBar::Paint(int topRow) {
  Image = QImage(std::max(Width_, 1), std::max(Height_, 1), QImage::Format_RGB32);
  const QRgb back = ToRgb(BackColor);
  Image.fill(back);
  if (Width_ <= 0 || Height_ <= 0) return;
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  HLine(Image, 0, 0, Width_ - 1, grey);
  VLine(Image, Width_ - 1, 0, Height_ - 1, grey);
  for (int x : {0, 1, InnerWidth, InnerWidth + 1}) VLine(Image, x, 1, Height_ - 1, back);
  ThumbTop = ThumbBottom = -1;
  if (RowCount <= 0) return;
  const std::uint32_t light = LightenColor(ThumbColor, 64);
  int y0 = Round(topRow * Scale) + 1;
  if (y0 + ThumbHeight > BarHeight + 2) y0 = BarHeight + 2 - ThumbHeight;
  int y1 = y0 + ThumbHeight + 1;
  const bool thumb = topRow >= 0 && RowHeight > Scale;
  if (thumb) {
    for (int x : {0, 1, InnerWidth, InnerWidth + 1}) VLine(Image, x, y0, y1, ToRgb(light));
    ThumbTop = y0;
    ThumbBottom = y1;
  } else {
    y0 = y1 = -100;
  }
  for (int y = 1; y <= BarHeight + 2 && y < Height_; ++y) {
    const bool edge = thumb && (y == y0 || y == y0 + 1 || y == y1 - 1 || y == y1);
    const bool inside = thumb && y > y0 && y < y1;
    const std::uint32_t c = static_cast<std::size_t>(y) < Colors.size() ? Colors[y] : 0;
    std::uint32_t paint;
    // Marked pixels keep their colour, lightened on the thumb's edges and inside it.
    if (c == 0)
      paint = edge ? light : inside ? ThumbColor : BackColor;
    else
      paint = edge ? LightenColor(c, 96) : inside ? LightenColor(c, 48) : c;
    HLine(Image, y, 2, InnerWidth, ToRgb(paint));
  }
}

int ThumbnailBar::RowAtY(int y, bool queryOnly) {
  if (!queryOnly) {
    // A press on the thumb keeps its grip point while dragging; a press elsewhere centres the
    // thumb on the click.
    if (y >= ThumbTop && y <= ThumbBottom && ThumbTop >= 0)
      GrabOffset = y - ThumbTop;
    else
      GrabOffset = ThumbHeight / 2;
  }
  if (Scale <= 0) return 0;  // a bar too low to show rows
  const int last = std::max(RowCount - PageRows, 0);
  // With Scale 0.1, a grip of 4 and y 55, (55-1-4)/0.1 gives row 500, clamped so that the last
  // page stays full.
  const int row = std::clamp(Round((y - 1 - GrabOffset) / Scale), 0, last);
  if (queryOnly) return row;
  return Round(1 / Scale) > PageRows ? -row : row;
}

int ThumbnailBar::RowsPerPixel() const { return Scale > 0 ? Round(1 / Scale) + 1 : RowCount; }

int ThumbnailBar::MarkedRowNear(int y) const {
  if (!GetColor || RowCount <= 0 || Scale <= 0) return -1;
  // Searches outward up to five pixels' worth of rows; at equal distance the row above wins.
  const int at = std::clamp(static_cast<int>(std::floor(y / Scale)), 0, RowCount - 1);
  const int reach = RowsPerPixel() * 5;
  for (int d = 0; d <= reach; ++d) {
    if (at - d >= 0 && GetColor(at - d) != 0) return at - d;
    if (d > 0 && at + d < RowCount && GetColor(at + d) != 0) return at + d;
  }
  return -1;
}
