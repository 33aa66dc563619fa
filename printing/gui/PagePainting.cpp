/*
 * Plays a recorded page scaled and clipped into a rectangle of any painter, cancelling the scaling
 * that QPicture playback adds when the picture's DPI differs from the device's.
 */
#include "printing/gui/PagePainting.h"

#include <QPaintDevice>
#include <QPainter>

void PlayPage(QPainter& canvas, const QPicture& page, const QRect& rect, QSize paper) {
  if (paper.isEmpty() || rect.isEmpty() || page.isNull()) return;
  const QPaintDevice* dev = canvas.device();
  // Example: with a 96-DPI picture on a 1200-DPI printer, fixX is 0.08. This offsets playback's
  // own enlargement.
  const double fixX = dev ? double(page.logicalDpiX()) / dev->logicalDpiX() : 1.0;
  const double fixY = dev ? double(page.logicalDpiY()) / dev->logicalDpiY() : 1.0;
  canvas.save();
  canvas.setClipRect(rect, Qt::IntersectClip);
  canvas.translate(rect.topLeft());
  canvas.scale(fixX * rect.width() / paper.width(), fixY * rect.height() / paper.height());
  canvas.drawPicture(0, 0, page);
  canvas.restore();
}
