/*
 * Paints a tool bar with a left-to-right gradient once both colours are set; SetGradient stores
 * them and schedules a repaint.
 */
#include "mainwindow/gui/GradientToolBar.h"

#include <QLinearGradient>
#include <QPainter>

GradientToolBar::GradientToolBar(QWidget* parent) : QToolBar(parent) {}

void GradientToolBar::SetGradient(const QColor& start, const QColor& end) {
  Start_ = start;
  End_ = end;
  update();
}

void GradientToolBar::paintEvent(QPaintEvent* event) {
  // A default-constructed QColor is invalid, so until SetGradient runs the bar paints normally.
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
