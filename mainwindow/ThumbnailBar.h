// The difference bar beside the panes: the whole compare drawn at once,
// every differing row a stripe at its relative height, and a thumb for the
// rows the panes show. The bar works in pixels of its panel and draws into
// an image the panel shows; it takes each row's colour from a callback of
// the window (0 = no mark). Colours are 0x00BBGGRR.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

class ThumbnailBar {
 public:
  int ThumbHeight = 0;
  int RowCount = 0;
  int PageRows = 0;
  int BarHeight = 0;
  int PixelsPerRowInt = 0;
  int RowHeight = 16;
  int ThumbTop = -1;
  int ThumbBottom = -1;
  int GrabOffset = 0;
  std::uint32_t BackColor = 0xFFFFFF;
  std::uint32_t ThumbColor = 0xC0C0C0;
  double Scale = 1.0;
  std::vector<std::uint32_t> Colors;
  std::function<std::uint32_t(int row)> GetColor;
  int InnerWidth = 0;
  // What the last Paint drew, panel-sized.
  QImage Image;

  // The panel's size in pixels.
  void SetPanelSize(int width, int height);
  void SetColors(std::uint32_t back, std::uint32_t thumb);
  // Scale and pixel colours for a view of rows rows; then a paint with no
  // thumb. Linear in rows plus the bar's height.
  void Rebuild(int rows, int pageRows, int rowHeight);
  // Draws the bar with the thumb at the 0-based top row (negative: none).
  void Paint(int topRow);
  // The 0-based top row for a click or drag at y; unless queryOnly a grab on
  // the thumb keeps its grip point, and the row is returned negated when one
  // pixel stands for more rows than a page holds.
  int RowAtY(int y, bool queryOnly);
  int RowsPerPixel() const;
  // The marked row nearest to the row drawn at pixel y, looking a few
  // pixels either way; -1 when none is near.
  int MarkedRowNear(int y) const;
  bool HasThumb() const { return ThumbHeight > 0; }

 private:
  int Width_ = 0;
  int Height_ = 0;
};
