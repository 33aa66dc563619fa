// The mouse on the two pictures of the image view: dragging moves both,
// Ctrl+click shows their difference, a right click closes the pair.
#include <QMenuBar>
#include <QPainter>

#include "foundation/FCData.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/PaneWidgets.h"

// Mouse presses count only in the picture mode and while the menu bar is enabled.
void TF_Main::ImageMouseDown(int side, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                             const QPoint& global) {
  if (GetDisplayMode() != DisplayMode::Picture || !menuBar()->isEnabled()) return;
  if (button == Qt::RightButton) {
    // A right click runs the same command as "Close view".
    TB_DELETEClick();
    return;
  }
  if (button != Qt::LeftButton) return;
  if (modifiers & Qt::ControlModifier) {
    ImageXor(side);
    return;
  }
  // Only the start point is stored here; ImageMouseMove adds each later step to the ImageOffset
  // shared by both pictures.
  ImageDragStart = global;
}

void TF_Main::ImageMouseMove(const QPoint& global) {
  if (GetDisplayMode() != DisplayMode::Picture) return;
  // The offset grows by the step since the last event only: moving from (100,100) to (110,95) adds
  // (10,-5).
  ImageOffset += global - ImageDragStart;
  ImageDragStart = global;
  P_LImage->update();
  P_RImage->update();
}

void TF_Main::ImageXor(int target) {
  if (GetDisplayMode() != DisplayMode::Picture || !ImageLoaded[1] || !ImageLoaded[2]) return;
  // Asking again for the side already shown as a difference sets it back to 0.
  ImageXorSide = ImageXorSide == target ? 0 : target;  // a second time shows the picture again
  P_LImage->update();
  P_RImage->update();
}

QImage TF_Main::XorImage(int side) const {
  // Both pictures are brought to RGB32 so the XOR combines like pixels. The other picture is drawn
  // at the origin, and if it is null the converted copy comes back unchanged.
  QImage out = PaneImage[side].convertToFormat(QImage::Format_RGB32);
  const QImage& other = PaneImage[OtherSide(side)];
  if (other.isNull()) return out;
  QPainter p(&out);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.drawImage(0, 0, other.convertToFormat(QImage::Format_RGB32));
  return out;
}

void TF_Main::TB_1to1Click() {
  if (GetDisplayMode() != DisplayMode::Picture) return;
  // The 1:1 view also drops the drag offset, not just the zoom.
  ImageOffset = {};
  SetZoom(100);
  P_LImage->update();
  P_RImage->update();
}
