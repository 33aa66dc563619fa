// Arithmetic of the paper view: the sheet's size for a zoom state, the fit
// zooms, zoom to a rectangle, and the zoom button's cycle.
#pragma once

#include <QRect>
#include <QSize>
#include <string>

enum ZoomMode : int { zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };

// Sheet size = paper size + this frame (border on both sides, shadow, caption).
struct SheetGeometry {
  int Horizontal = 0;
  int Vertical = 0;
};

struct PaperViewSize {
  QSize Sheet;  // client size of the sheet control
  int Zoom;     // the zoom it shows (unchanged for zsZoomOther)
};

// The sheet for `state` in the available area; page100 is the paper in screen
// pixels at 100 %.
PaperViewSize GetPaperViewSize(ZoomMode state, int zoom, QSize available, QSize page100,
                               SheetGeometry frame);

struct PaperLayout {
  QSize Sheet;
  int Zoom;
  bool ScrollH;  // the sheet is wider than the area left for it
  bool ScrollV;
};

// The layout with scroll bars taken into account: a bar that becomes needed
// takes its room from the area, and the other direction is tested again.
PaperLayout LayoutPaperView(ZoomMode state, int zoom, QSize available, QSize page100,
                            SheetGeometry frame, int vBarWidth, int hBarHeight);

int ClampZoom(int zoom, int zoomMin, int zoomMax);

// The zoom that shows `rect` (page pixels at 100 %) whole in the area.
int ZoomForRect(QSize available, QRect rect, SheetGeometry frame);

// Offset of the sheet in one direction: centred where it does not scroll.
int SheetOffset(int available, int sheet, bool scrolls, int margin);

// A scroll position kept as a percentage of the range over a zoom change.
int ScrollPercent(int position, int range);
int PositionFromPercent(int percent, int range);

// The zoom button: what the menu checks, what a click selects next and its hint.
enum ZoomItem : int { ziNone, ziActualSize, ziPageWidth, ziPageHeight, ziWholePage };
struct ZoomCycle {
  ZoomItem Checked;
  ZoomItem Next;
  const char* Hint;
};
ZoomCycle ZoomCycleFor(ZoomMode state, int zoom);

// Width of the thumbnail strip for thumbnail zoom z.
int ThumbnailStripWidth(int page100Width, int zoom, bool vBarShown, int scrollBarWidth);
