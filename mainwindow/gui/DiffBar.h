// The panel of the difference bar: shows what the window's ThumbnailBar drew and
// hands clicks and drags to the window, which scrolls the panes.
#pragma once

#include <QWidget>

class IPaneHost;

class DiffBarPanel : public QWidget {
  Q_OBJECT

 public:
  DiffBarPanel(IPaneHost* owner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  IPaneHost* Owner_;
};
