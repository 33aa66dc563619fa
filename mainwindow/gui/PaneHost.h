// What the pane widgets (the difference bar and the hover window too) need of the window they sit
// in: what to paint and whether it can be painted now, and where their mouse and wheel go. The
// widgets paint through PaneRenderer; the window keeps the view's state.
#pragma once

#include <QImage>
#include <QPoint>
#include <Qt>

#include "foundation/settings/ColorSets.h"
#include "mainwindow/gui/PaneRenderer.h"

class QWheelEvent;

// How the pictures of the image view are shown.
struct PictureScene {
  const ColorSet* Colors = nullptr;
  int Zoom = 100;   // percent
  QPoint Offset;    // the common drag offset of both pictures
  int XorSide = 0;  // the side showing the XOR picture, 0 none
};

class IPaneHost {
 public:
  virtual ~IPaneHost() = default;

  // ---- Painting ----
  virtual PaneScene PaneSceneNow() const = 0;
  // Whether the rows can be painted now: not while a compare or a print job
  // holds the view data (the host paints the panes again afterwards), nor
  // while a folder compare fills it (it repaints when done).
  virtual bool RowsReadyToPaint() = 0;
  // Whether the strip between the panes shows its newer-file arrows.
  virtual bool MidStripArrowsShown() const = 0;
  virtual PictureScene PictureSceneNow() const = 0;
  // The other side's picture drawn onto this side's with XOR.
  virtual QImage XorImage(int side) const = 0;
  // The difference bar as drawn for the current view (rebuilt when stale).
  virtual const QImage& DiffBarImage() = 0;

  // ---- Mouse; positions are in the coordinates the panes paint in ----
  virtual void PaneMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
                             int y) = 0;
  virtual void PaneMouseMove(Qt::KeyboardModifiers modifiers, int x, int y) = 0;
  virtual void PaneMouseUp() = 0;
  virtual void PaneDoubleClick() = 0;
  // A press and a move in the hover window, which stands over a row of a
  // pane: they select as if on the row below it (global screen positions).
  virtual void HoverMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              const QPoint& global) = 0;
  virtual void HoverMouseMove(Qt::KeyboardModifiers modifiers, const QPoint& global) = 0;
  virtual void WheelOnPanes(QWheelEvent* event) = 0;
  virtual void HideHoverText() = 0;
  virtual void BorderDragStart() = 0;
  virtual void BorderDragTo(int formX) = 0;
  virtual void BorderDragEnd() = 0;
  virtual void ImageMouseDown(int side, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              const QPoint& global) = 0;
  virtual void ImageMouseMove(const QPoint& global) = 0;
  // A press, drag and release on the difference bar at height y of the bar.
  virtual void DiffBarMouseDown(int y) = 0;
  virtual void DiffBarMouseMove(int y) = 0;
  virtual void DiffBarMouseUp() = 0;
};
