// The widgets the main window places by hand: one row pane per side, the
// strip between the panes (drag it to move the border), an image panel per
// side and the column header of the folder tree. They paint through
// PaneRenderer with the scene their host window gives them, and hand the
// mouse to the host.
#pragma once

#include <QImage>
#include <QWidget>

class IPaneHost;

// The rows of one side.
class PaneView : public QWidget {
  Q_OBJECT

 public:
  PaneView(IPaneHost* owner, int side, QWidget* parent);
  int Side() const { return Side_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The event's position in the coordinates the window paints in.
  QPoint FormPos(const QMouseEvent* event) const;
  IPaneHost* Owner_;
  int Side_;
};

// The strip between the panes.
class MidPanel : public QWidget {
  Q_OBJECT

 public:
  MidPanel(IPaneHost* owner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  IPaneHost* Owner_;
  bool Dragging_ = false;
};

// The picture of one side, drawn at the zoom of the image view.
class ImagePanel : public QWidget {
  Q_OBJECT

 public:
  ImagePanel(IPaneHost* owner, int side, QWidget* parent);
  // Where the picture's top-left corner lies in the panel when it is not
  // centred, and its drawn size.
  QRect ImageRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  IPaneHost* Owner_;
  int Side_;
};

// The column header of the folder tree: twelve sections at the layout's
// column positions.
class HeaderControl : public QWidget {
  Q_OBJECT

 public:
  HeaderControl(IPaneHost* owner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int HintSection_ = -1;  // the section whose hint is shown
  IPaneHost* Owner_;
};
