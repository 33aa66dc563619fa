/*
 * Paints the owner's diff-bar image at the top-left corner and passes left presses, moves,
 * releases and wheel turns to the owner, giving the pointer's y in whole pixels.
 */
#include "mainwindow/gui/DiffBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "mainwindow/gui/PaneHost.h"

DiffBarPanel::DiffBarPanel(IPaneHost* owner, QWidget* parent) : QWidget(parent), Owner_(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void DiffBarPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Owner_->DiffBarImage());
}

void DiffBarPanel::mousePressEvent(QMouseEvent* event) {
  // Moves are forwarded whatever buttons are held, so the owner must track any drag itself.
  if (event->button() == Qt::LeftButton)
    Owner_->DiffBarMouseDown(static_cast<int>(event->position().y()));
}

void DiffBarPanel::mouseMoveEvent(QMouseEvent* event) {
  Owner_->DiffBarMouseMove(static_cast<int>(event->position().y()));
}

void DiffBarPanel::mouseReleaseEvent(QMouseEvent*) { Owner_->DiffBarMouseUp(); }

void DiffBarPanel::wheelEvent(QWheelEvent* event) { Owner_->WheelOnPanes(event); }
