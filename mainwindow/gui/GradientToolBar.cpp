#include "mainwindow/gui/GradientToolBar.h"

#include <QLinearGradient>
#include <QPainter>

TGradientToolBar::TGradientToolBar(QWidget* parent) : QToolBar(parent) {}

void TGradientToolBar::SetGradient(const QColor& start, const QColor& end) {
  Start_ = start;
  End_ = end;
  update();
}

void TGradientToolBar::paintEvent(QPaintEvent* event) {
  if (!Start_.isValid() || !End_.isValid()) {
    QToolBar::paintEvent(event);
    return;
  }
  QPainter p(this);
  QLinearGradient gradient(0, 0, width(), 0);
  gradient.setColorAt(0, Start_);
  gradient.setColorAt(1, End_);
  p.fillRect(rect(), gradient);
}
