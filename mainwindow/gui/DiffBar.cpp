#include "mainwindow/gui/DiffBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "mainwindow/gui/PaneHost.h"

TDiffBarPanel::TDiffBarPanel(IPaneHost* owner, QWidget* parent) : QWidget(parent), Owner_(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TDiffBarPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Owner_->DiffBarImage());
}

void TDiffBarPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    Owner_->P_DiffBarMouseDown(static_cast<int>(event->position().y()));
}

void TDiffBarPanel::mouseMoveEvent(QMouseEvent* event) {
  Owner_->P_DiffBarMouseMove(static_cast<int>(event->position().y()));
}

void TDiffBarPanel::mouseReleaseEvent(QMouseEvent*) { Owner_->P_DiffBarMouseUp(); }

void TDiffBarPanel::wheelEvent(QWheelEvent* event) { Owner_->WheelOnPanes(event); }
