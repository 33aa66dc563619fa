// The mouse on the two pictures of the image view: dragging moves both,
// Ctrl+click shows their difference, a right click closes the pair.
#include <QMenuBar>
#include <QPainter>

#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

void MainWindow::ImageMouseDown(int side, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                const QPoint& global) {
  if (GetDisplayMode() != DisplayMode::Picture || !menuBar()->isEnabled()) return;
  if (button == Qt::RightButton) {
    DeleteFilesOrClosePair();
    return;
  }
  if (button != Qt::LeftButton) return;
  if (modifiers & Qt::ControlModifier) {
    ImageXor(side);
    return;
  }
  ImageDragStart = global;
}

void MainWindow::ImageMouseMove(const QPoint& global) {
  if (GetDisplayMode() != DisplayMode::Picture) return;
  ImageOffset += global - ImageDragStart;
  ImageDragStart = global;
  LeftImagePanel->update();
  RightImagePanel->update();
}

void MainWindow::ImageXor(int target) {
  if (GetDisplayMode() == DisplayMode::Picture && ImageLoaded[1] && ImageLoaded[2])
    ImageXorSide = ImageXorSide == target ? 0 : target;  // a second time shows the picture again
  UpdateToolBarState();  // the buttons show what the panes show, also after a refused click
  LeftImagePanel->update();
  RightImagePanel->update();
}

QImage MainWindow::XorImage(int side) const {
  QImage out = PaneImage[side].convertToFormat(QImage::Format_RGB32);
  const QImage& other = PaneImage[OtherSide(side)];
  if (other.isNull()) return out;
  QPainter p(&out);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.drawImage(0, 0, other.convertToFormat(QImage::Format_RGB32));
  return out;
}

void MainWindow::ZoomOneToOne() {
  if (GetDisplayMode() != DisplayMode::Picture) return;
  ImageOffset = {};
  SetZoom(100);
  LeftImagePanel->update();
  RightImagePanel->update();
}
