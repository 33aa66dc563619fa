// A tool bar painted with a horizontal gradient between two colours of the
// colour set.
#pragma once

#include <QColor>
#include <QToolBar>

class GradientToolBar : public QToolBar {
 public:
  explicit GradientToolBar(QWidget* parent = nullptr);
  void SetGradient(const QColor& start, const QColor& end);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor Start_;
  QColor End_;
};
