// The paper view of the preview: layout for the zoom, page painting, mouse,
// wheel and keys.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "printing/Grayscale.h"
#include "printing/PreviewErrors.h"
#include "printing/gui/PagePainting.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"

// The margin the paper widget adds on each side of the page: two border widths plus one shadow
// width, used for both axes. For example, border 1 and shadow 3 give 5.
SheetGeometry PagePreview::SheetFrame() const {
  const int f = 2 * FPaper->BorderWidth() + FPaper->ShadowWidth();
  return {f, f};
}

// True when the sheet is larger than the viewport along either axis, because each range maximum is
// the sheet's overflow. The press handler and the thumbnails' marker use it to decide whether
// dragging pans.
bool PagePreview::CanScroll() const {
  return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

// Lays out the sheet for the zoom mode and sets the scroll ranges. A non-negative x or y is a
// logical point that is scrolled to the view's top-left. A negative one keeps the old relative
// position when ZoomSavePos is set. Nothing happens while loading or with no pages.
void PagePreview::UpdateZoomEx(int x, int y) {
  if (FState == psLoading || StoredPages() == 0) return;
  QScrollBar* hb = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  // Positions are taken as ScrollPercent values before the ranges change, so the same relative
  // place can be restored on the new ranges.
  const int hPercent = ScrollPercent(hb->value(), hb->maximum());
  const int vPercent = ScrollPercent(vb->value(), vb->maximum());
  const QSize area = contentsRect().size();
  const PaperLayout l = LayoutPaperView(FZoomState, FZoom, area, FLogicalExtent, SheetFrame(),
                                        vb->sizeHint().width(), hb->sizeHint().height());
  // In the fit modes the layout chooses the zoom; only zsZoomOther keeps the value the caller set.
  if (FZoomState != zsZoomOther) FZoom = l.Zoom;
  FPaper->resize(l.Sheet);
  // The ranges now, not at the next layout pass, so the positions below hold.
  const QSize view(area.width() - (l.ScrollV ? vb->sizeHint().width() : 0),
                   area.height() - (l.ScrollH ? hb->sizeHint().height() : 0));
  // Each maximum is the sheet's overflow past the view, floored at 0. For example, a 1200-wide
  // sheet in a 900-wide view gives the range 0..300.
  hb->setRange(0, std::max(0, l.Sheet.width() - view.width()));
  vb->setRange(0, std::max(0, l.Sheet.height() - view.height()));
  hb->setPageStep(view.width());
  vb->setPageStep(view.height());
  if (FCurrentPage > 0) {
    // x is in logical units and is scaled to sheet pixels. For example, x=500 with a logical width
    // of 1000 and a sheet 1200 wide gives 600.
    if (x >= 0)
      hb->setValue(MulDiv(x, l.Sheet.width(), FLogicalExtent.width()));
    else if (ZoomSavePos)
      hb->setValue(PositionFromPercent(hPercent, hb->maximum()));
    if (y >= 0)
      vb->setValue(MulDiv(y, l.Sheet.height(), FLogicalExtent.height()));
    else if (ZoomSavePos)
      vb->setValue(PositionFromPercent(vPercent, vb->maximum()));
  }
  // Any drag ends here because the ranges it was moving in have changed. The drag cursor is shown
  // only when the sheet overflows on some axis.
  FGrabbing = false;
  FPaper->setCursor(l.ScrollH || l.ScrollV ? FPaperViewOptions.DragCursor()
                                           : FPaperViewOptions.Cursor());
  FPaper->InvalidateAll();
  // Called last, so listeners and the thumbnails' marker see the finished layout.
  ZoomChanged();
}

// Reports OnZoomChange only when the zoom differs from the last value reported. It refreshes the
// thumbnails on every call.
void PagePreview::ZoomChanged() {
  if (FZoom != FLastZoom) {
    FLastZoom = FZoom;
    if (OnZoomChange) OnZoomChange();
  }
  ThumbnailsCurrent();
}

void PagePreview::SetZoom(int v) {
  v = ClampZoom(v, FZoomMin, FZoomMax);
  const int before = FLastZoom;
  FZoom = v;
  FZoomState = zsZoomOther;
  UpdateZoomEx();
  // If the number stayed the same, ZoomChanged did not report. This happens on a clamp to the old
  // value, a switch to free mode at the same zoom, or an early return while loading. The callback
  // is fired here so that each call reports once.
  if (FLastZoom == before && OnZoomChange) OnZoomChange();
}

void PagePreview::SetZoomState(ZoomMode v) {
  if (v == FZoomState) return;
  const int before = FLastZoom;
  FZoomState = v;
  UpdateZoomEx();
  if (FLastZoom == before && OnZoomChange) OnZoomChange();
}

void PagePreview::ZoomToRect(const QRect& rect) {
  const int before = FLastZoom;
  // The zoom that fits the logical rect into the view, at least 1. Its top-left corner then
  // becomes the view's top-left.
  FZoom = std::max(1, ZoomForRect(contentsRect().size(), rect, SheetFrame()));
  FZoomState = zsZoomOther;
  UpdateZoomEx(rect.left(), rect.top());
  if (FLastZoom == before && OnZoomChange) OnZoomChange();
}

// The part of the page inside the viewport, in logical units, with inclusive right and bottom
// (hence the -1). For example, a page drawn 600 px wide for a logical width of 1200, with pixels
// 0..299 visible, gives 0..599. An empty page gives an empty rect.
QRect PagePreview::VisiblePageRect() const {
  const QRect page = FPaper->PageRect();
  if (page.isEmpty()) return {};
  // The viewport origin mapped into paper coordinates is the scrolled-to point.
  const QRect visible(FPaper->mapFrom(viewport(), QPoint(0, 0)), viewport()->size());
  const QRect part = (visible & page).translated(-page.topLeft());
  const auto sx = [&](int v) { return MulDiv(v, FLogicalExtent.width(), page.width()); };
  const auto sy = [&](int v) { return MulDiv(v, FLogicalExtent.height(), page.height()); };
  return QRect(QPoint(sx(part.left()), sy(part.top())),
               QPoint(sx(part.left() + part.width()) - 1, sy(part.top() + part.height()) - 1));
}

void PagePreview::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The fit modes depend on the area, so every resize lays out again.
  UpdateZoomEx();
}

void PagePreview::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  // Keeps the thumbnail marker in step with the scroll position.
  ThumbnailsCurrent();
}

// ---- painting ----

void PagePreview::DrawPageImage(int pageNo, QPainter& canvas, const QRect& rect, bool grayscale) {
  // pageNo is 1-based. An out-of-range page or an empty rect draws nothing.
  if (pageNo < 1 || pageNo > StoredPages() || rect.isEmpty()) return;
  const QPicture* found = nullptr;
  try {
    found = &FPages.Metafiles(pageNo - 1);
  } catch (const EPrintPreviewError&) {
    return;  // a page the cache file cannot give back is left blank, not fatal to painting
  }
  const QPicture& page = *found;
  const QSize paper(FPaperWidth, FPaperHeight);
  if (!grayscale) {
    PlayPage(canvas, page, rect, paper);
    return;
  }
  // Only the part that will show is rendered off-screen and converted to grayscale, so a partial
  // repaint converts only its clip.
  QRect visible = rect.adjusted(-1, -1, 1, 1);
  if (canvas.hasClipping()) visible &= canvas.clipBoundingRect().toAlignedRect();
  visible &= rect;
  if (visible.isEmpty()) return;
  QImage img(visible.size(), QImage::Format_RGB32);
  // The image starts as bare paper because the page picture draws over it; the conversion also
  // receives the paper colour.
  img.fill(FPaperViewOptions.PaperColor());
  {
    QPainter p(&img);
    // The rect is shifted by the image's origin so the page lands where it would on the canvas.
    PlayPage(p, page, rect.translated(-visible.topLeft()), paper);
  }
  ConvertToGrayscale(img, FGrayBrightness, FGrayContrast, FPaperViewOptions.PaperColor().rgb());
  canvas.drawImage(visible.topLeft(), img);
}

void PagePreview::PaintPage(QPainter& canvas, const QRect& pageRect) {
  const QSize paper(FPaperWidth, FPaperHeight);
  // Layers from bottom to top: background, page, annotations, then the printable-area lines.
  if (FBackgroundPage) PlayPage(canvas, *FBackgroundPage, pageRect, paper);
  DrawPageImage(FCurrentPage, canvas, pageRect, (FGrayscale & gsPreview) != 0);
  if (FAnnotationPage) PlayPage(canvas, *FAnnotationPage, pageRect, paper);
  if (FShowPrintableArea && FCurrentPage > 0) DrawPrintableArea(canvas, pageRect);
}

void PagePreview::DrawPrintableArea(QPainter& canvas, const QRect& pageRect) {
  const QRect r = PrintableAreaRect();
  // Maps paper units into pageRect. For example, x=50 on paper 1000 wide, drawn 500 px from x=10,
  // lands at 35.
  const auto sx = [&](int v) { return pageRect.left() + MulDiv(v, pageRect.width(), FPaperWidth); };
  const auto sy = [&](int v) {
    return pageRect.top() + MulDiv(v, pageRect.height(), FPaperHeight);
  };
  const int l = sx(r.left()), t = sy(r.top());
  const int rt = sx(r.left() + r.width()), b = sy(r.top() + r.height());
  canvas.save();
  // XOR keeps the dotted lines visible over any content. Each line spans the whole page.
  canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  canvas.setPen(QPen(FPrintableAreaColor, 0, Qt::DotLine));
  canvas.drawLine(l, pageRect.top(), l, pageRect.bottom());
  canvas.drawLine(rt, pageRect.top(), rt, pageRect.bottom());
  canvas.drawLine(pageRect.left(), t, pageRect.right(), t);
  canvas.drawLine(pageRect.left(), b, pageRect.right(), b);
  canvas.restore();
}

// ---- mouse, wheel, keys ----

bool PagePreview::eventFilter(QObject* watched, QEvent* event) {
  // Only the paper's events are handled here; every path ends in the base filter, so nothing is
  // swallowed.
  if (watched != FPaper) return QScrollArea::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      // Taking focus lets the keyboard handling below work after a click.
      if (!hasFocus()) setFocus(Qt::MouseFocusReason);
      if (CanScroll()) {
        FGrabbing = true;
        FPaper->setCursor(FPaperViewOptions.GrabCursor());
      }
      FGrabStart = m->globalPosition().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (FGrabbing && (m->buttons() & Qt::LeftButton)) {
        const QPoint now = m->globalPosition().toPoint();
        // The delta is taken from the last position and the start is then moved, so each move
        // scrolls only the new distance. Content follows the hand, hence the subtraction.
        const QPoint d = now - FGrabStart;
        FGrabStart = now;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
      }
      break;
    }
    // A context menu takes the release, so it must end the grab as well.
    case QEvent::ContextMenu:  // its menu takes the release
    case QEvent::MouseButtonRelease:
      if (FGrabbing) {
        FGrabbing = false;
        FPaper->setCursor(FPaperViewOptions.DragCursor());
      }
      break;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

void PagePreview::ScrollLines(QScrollBar* bar, int lines) {
  bar->setValue(bar->value() + lines * bar->singleStep());
}

void PagePreview::wheelEvent(QWheelEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  // A plain wheel scrolls, Ctrl zooms, and Shift or a held middle button turns pages. Other
  // modifier sets are ignored and passed on.
  const bool pageMode = mods == Qt::ShiftModifier || (event->buttons() & Qt::MiddleButton);
  if (mods != Qt::NoModifier && mods != Qt::ControlModifier && !pageMode) {
    event->ignore();
    return;
  }
  // Deltas accumulate and act once per 120 units, keeping the remainder. For example, three events
  // of 40 give one step.
  FWheelDelta += event->angleDelta().y();
  while (std::abs(FWheelDelta) >= 120) {
    // A negative delta means the next page, zoom out, or scrolling down five lines.
    const int dir = FWheelDelta < 0 ? 1 : -1;  // toward the end for a negative delta
    FWheelDelta += dir * 120;
    if (pageMode)
      GotoPage(FCurrentPage + dir);
    else if (mods == Qt::ControlModifier)
      SetZoom(FZoom - dir * ZoomStep);
    else
      ScrollLines(verticalScrollBar(), 5 * dir);
  }
  event->accept();
}

void PagePreview::keyPressEvent(QKeyEvent* event) {
  QScrollBar* hb = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Home:
      // Home and End move horizontally; with Ctrl they move vertically.
      ctrl ? vb->setValue(0) : hb->setValue(0);
      break;
    case Qt::Key_End:
      ctrl ? vb->setValue(vb->maximum()) : hb->setValue(hb->maximum());
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int dir = event->key() == Qt::Key_Left ? -1 : 1;
      // Ctrl moves a page step, Shift moves one pixel, and otherwise one line.
      if (ctrl)
        hb->setValue(hb->value() + dir * hb->pageStep());
      else if (shift)
        hb->setValue(hb->value() + dir);
      else
        ScrollLines(hb, dir);
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int dir = event->key() == Qt::Key_Up ? -1 : 1;
      if (ctrl)
        vb->setValue(vb->value() + dir * vb->pageStep());
      else if (shift)
        vb->setValue(vb->value() + dir);
      else
        ScrollLines(vb, dir);
      break;
    }
    case Qt::Key_PageUp:
      // PageUp and PageDown move to the previous or next page; with Ctrl they go to the first or
      // last page.
      GotoPage(ctrl ? 1 : FCurrentPage - 1);
      break;
    case Qt::Key_PageDown:
      GotoPage(ctrl ? StoredPages() : FCurrentPage + 1);
      break;
    case Qt::Key_Plus:
      // Only the keypad plus and minus keys zoom; the others go to the base class.
      if (!keypad) return QScrollArea::keyPressEvent(event);
      SetZoom(FZoom + ZoomStep);
      break;
    case Qt::Key_Minus:
      if (!keypad) return QScrollArea::keyPressEvent(event);
      SetZoom(FZoom - ZoomStep);
      break;
    default:
      return QScrollArea::keyPressEvent(event);
  }
  event->accept();
}
