/*
 * Computes the preview sheet's size and zoom percentage from a zoom mode, the free client area and
 * the page size at 100%, adds the frame drawn around the paper, and decides which scroll bars are
 * needed. LayoutPaperView calls GetPaperViewSize again after each bar it adds, because a bar
 * shrinks the area, which can change a fitted size or call for the other bar. The other helpers
 * clamp the zoom, convert scroll positions to and from percentages, pick the next step of the zoom
 * button cycle and size the thumbnail strip.
 */
#include "printing/ZoomMath.h"

#include <algorithm>
#include <cmath>

#include "printing/PreviewUnits.h"

namespace {

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The products are taken in long long so large sizes cannot overflow. True means the page is
// relatively taller than the area, so its height is the limiting side.
bool FitsHeight(QSize available, QSize page100) {
  // available.h / available.w <= page.h / page.w, cross-multiplied
  return static_cast<long long>(available.height()) * page100.width() <=
         static_cast<long long>(page100.height()) * available.width();
}

}  // namespace

PaperViewSize GetPaperViewSize(ZoomMode state, int zoom, QSize available, QSize page100,
                               SheetGeometry frame) {
  // Page sizes are kept at 1 or more so the MulDiv calls and the zoom division below never divide
  // by zero.
  const int pw = std::max(1, page100.width());
  const int ph = std::max(1, page100.height());
  // Fit becomes whichever of height or width limits the page, and then behaves exactly like that
  // mode.
  if (state == zsZoomToFit)
    state = FitsHeight(available, {pw, ph}) ? zsZoomToHeight : zsZoomToWidth;
  int paperW = 0, paperH = 0;
  switch (state) {
    case zsZoomToWidth:
      paperW = std::max(1, available.width() - frame.Horizontal);
      paperH = std::max(1, MulDiv(paperW, ph, pw));
      break;
    case zsZoomToHeight:
      paperH = std::max(1, available.height() - frame.Vertical);
      paperW = std::max(1, MulDiv(paperH, pw, ph));
      break;
    default:
      paperW = std::max(1, MulDiv(pw, zoom, 100));
      paperH = std::max(1, MulDiv(ph, zoom, 100));
      return {{paperW + frame.Horizontal, paperH + frame.Vertical}, zoom};
  }
  // Fitted modes derive their zoom back from the paper height. E.g. a page 794 high fitted into
  // 397 gives 397 * 100 / 794 = 50.
  const int newZoom = RoundHalfEven(paperH * 100.0 / ph);
  return {{paperW + frame.Horizontal, paperH + frame.Vertical}, newZoom};
}

PaperLayout LayoutPaperView(ZoomMode state, int zoom, QSize available, QSize page100,
                            SheetGeometry frame, int vBarWidth, int hBarHeight) {
  PaperViewSize s = GetPaperViewSize(state, zoom, available, page100, frame);
  // First the sheet is checked against the whole area. Each bar that is needed then shrinks the
  // area, and the size is computed again for the smaller area.
  bool h = s.Sheet.width() > available.width();
  bool v = s.Sheet.height() > available.height();
  if (h) {
    available.rheight() -= hBarHeight;
    // Taking the horizontal bar's height can make the sheet too tall as well, which calls for the
    // vertical bar.
    v = s.Sheet.height() > available.height();
    if (v) available.rwidth() -= vBarWidth;
    s = GetPaperViewSize(state, zoom, available, page100, frame);
  } else if (v) {
    available.rwidth() -= vBarWidth;
    s = GetPaperViewSize(state, zoom, available, page100, frame);
    // Narrowing the area by the vertical bar can push the sheet past the width, which then calls
    // for the horizontal bar too.
    h = s.Sheet.width() > available.width();
    if (h) {
      available.rheight() -= hBarHeight;
      s = GetPaperViewSize(state, zoom, available, page100, frame);
    }
  }
  // The flags returned are checked against the final reduced area and the last computed sheet.
  h = s.Sheet.width() > available.width();
  v = s.Sheet.height() > available.height();
  return {s.Sheet, s.Zoom, h, v};
}

int ClampZoom(int zoom, int zoomMin, int zoomMax) {
  // If zoomMax is below zoomMin the range collapses to zoomMin, so std::clamp never gets an
  // inverted range.
  return std::clamp(zoom, zoomMin, std::max(zoomMin, zoomMax));
}

int ZoomForRect(QSize available, QRect rect, SheetGeometry frame) {
  // Each axis gives the zoom at which the rect plus the frame fills the area. The smaller of the
  // two keeps both sides inside, and the result is never below 1.
  const int zx = MulDiv(100, available.width(), std::max(1, rect.width() + frame.Horizontal));
  const int zy = MulDiv(100, available.height(), std::max(1, rect.height() + frame.Vertical));
  return std::max(1, std::min(zx, zy));
}

int SheetOffset(int available, int sheet, bool scrolls, int margin) {
  // A sheet that scrolls sits at the margin; otherwise it is centred, and an odd leftover unit is
  // dropped by the integer division.
  return scrolls ? margin : margin + (available - sheet) / 2;
}

int ScrollPercent(int position, int range) {
  if (range <= 0) return 0;
  // A range of 0 gives 0 instead of MulDiv's -1, and negative positions are clamped to 0.
  return std::max(0, MulDiv(position, 100, range));
}

int PositionFromPercent(int percent, int range) {
  return range <= 0 ? 0 : MulDiv(percent, range, 100);
}

// For the fitted modes, the second item and the hint both name the next step of the cycle. A fixed
// zoom joins the cycle at actual size only when it is exactly 100.
ZoomCycle ZoomCycleFor(ZoomMode state, int zoom) {
  switch (state) {
    case zsZoomToWidth:
      return {ziPageWidth, ziPageHeight, "Zoom to page height"};
    case zsZoomToHeight:
      return {ziPageHeight, ziWholePage, "Zoom to whole page"};
    case zsZoomToFit:
      return {ziWholePage, ziActualSize, "Zoom to actual size"};
    default:
      break;
  }
  if (zoom == 100) return {ziActualSize, ziPageWidth, "Zoom to page width"};
  return {ziNone, ziActualSize, "Zoom to actual size"};
}

int ThumbnailStripWidth(int page100Width, int zoom, bool vBarShown, int scrollBarWidth) {
  // Uses truncating division: a page 794 wide at zoom 25 gives 198, plus 15, or 213 with no bar.
  return page100Width * zoom / 100 + (vBarShown ? scrollBarWidth : 0) + 15;
}
