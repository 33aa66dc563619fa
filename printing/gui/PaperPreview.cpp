/*
 * Implements the sheet widget's behaviour. AssignTo copies a set of options onto a sheet, and the
 * width setters repaint only when a value really changes. Each paint draws the frame and shadow
 * first, then fills the page area and hands it to OnPaint, with the clip limited to the part being
 * repainted.
 */
#include "printing/gui/PaperPreview.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

// The colours are stored straight into the sheet's fields, which repaint nothing, and the width
// setters repaint only on a change, so the closing InvalidateAll is what makes new colours show.
void PaperPreviewOptions::AssignTo(PaperPreview& paper) const {
  paper.PaperColor = FPaperColor;
  paper.BorderColor = FBorderColor;
  paper.ShadowColor = FShadowColor;
  paper.SetBorderWidth(FBorderWidth);
  paper.SetShadowWidth(FShadowWidth);
  paper.setCursor(FCursor);
  paper.PopupMenu = FPopupMenu;
  paper.setToolTip(QString::fromStdString(FHint));
  paper.InvalidateAll();
}

PaperPreview::PaperPreview(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers everything
  resize(100, 150);
}

void PaperPreview::SetBorderWidth(int w) {
  // Negative widths are dropped, and so is the current width, so no repaint is asked for without a
  // change.
  if (w == FBorderWidth || w < 0) return;
  FBorderWidth = w;
  InvalidateAll();
}

void PaperPreview::SetShadowWidth(int w) {
  if (w == FShadowWidth || w < 0) return;
  FShadowWidth = w;
  InvalidateAll();
}

// Worked: a 100 by 150 sheet with border 1 and shadow 3 gives the page at (1,1) sized 95 by 145; a
// sheet smaller than its frame gets a zero size instead of a negative one.
QRect PaperPreview::PageRect() const {
  return QRect(FBorderWidth, FBorderWidth, std::max(0, ClientToPaperWidth(width())),
               std::max(0, ClientToPaperHeight(height())));
}

void DrawPaperFrame(QPainter& p, QSize size, int bw, int sw, QColor borderColor, QColor shadowColor,
                    QColor background) {
  const int w = size.width(), h = size.height();
  // The shadow is offset by its own width: the sw-square at the top right and the one at the
  // bottom left keep the background colour, and the shadow strips start sw in from the top and the
  // left.
  if (sw > 0) {
    p.fillRect(QRect(w - sw, 0, sw, sw), background);
    p.fillRect(QRect(0, h - sw, sw, sw), background);
    p.fillRect(QRect(w - sw, sw, sw, h - sw), shadowColor);
    p.fillRect(QRect(sw, h - sw, w - sw, sw), shadowColor);
  }
  if (bw > 0) {
    // r leaves the shadow out; bottom() and right() are the last pixel row and column, hence the
    // +1. With w 100, sw 3 and bw 1, the right border is column 96.
    const QRect r(0, 0, w - sw, h - sw);
    p.fillRect(QRect(r.left(), r.top(), r.width(), bw), borderColor);
    p.fillRect(QRect(r.left(), r.bottom() - bw + 1, r.width(), bw), borderColor);
    p.fillRect(QRect(r.left(), r.top(), bw, r.height()), borderColor);
    p.fillRect(QRect(r.right() - bw + 1, r.top(), bw, r.height()), borderColor);
  }
}

void PaperPreview::DrawPageFrame(QPainter& p) {
  QColor bg = palette().color(backgroundRole());
  DrawPaperFrame(p, size(), FBorderWidth, FShadowWidth, BorderColor, ShadowColor, bg);
}

void PaperPreview::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // The frame is drawn on every paint, because the opaque-paint attribute means nothing is erased
  // behind the widget.
  DrawPageFrame(p);
  const QRect page = PageRect();
  // A repaint that touches only the frame stops here, and so does any paint of a zero-sized page,
  // which never intersects.
  if (!page.intersects(event->rect())) return;
  p.setClipRect(page & event->rect());
  p.fillRect(page, PaperColor);
  // The painter is saved and restored around the callback, so pen, brush or transform changes made
  // by OnPaint are undone.
  if (OnPaint) {
    p.save();
    OnPaint(p, page);
    p.restore();
  }
}

void PaperPreview::contextMenuEvent(QContextMenuEvent* event) {
  // With no PopupMenu set, nothing is shown.
  if (PopupMenu) PopupMenu->popup(event->globalPos());
}
