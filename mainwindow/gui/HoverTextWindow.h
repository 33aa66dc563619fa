// The hover window: the whole text of a pane row that is cut off, in a
// small borderless window at the row. It shows up after the double-click
// time, hides when the mouse leaves it and passes clicks and moves on to
// the main window, so selecting works as if it were not there.
#pragma once

#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "mainwindow/gui/CellText.h"

class IPaneHost;

class HoverTextWindow : public QWidget {
  Q_OBJECT

 public:
  // Clicks and moves go to host; parent is the window it belongs to.
  HoverTextWindow(IPaneHost* host, QWidget* parent);

  int LineHeight = 0;
  int LineCount = 0;
  std::vector<std::string> Lines;
  int HoverRow = -1;
  int HoverSide = 0;  // the side of HoverRow: the two sides of a row have their own texts
  int TextLeft = 2;
  QTimer DelayTimer;
  int TimerTag = 0;  // what the timer's tick does: 0 show, 1 hide

  void SetHoverFont(const QFont& font);
  // Shows text at the global position (x, y) after the double-click time.
  void ShowHoverText(int x, int y, const std::string& text);
  void HideHoverText();
  // The window it belongs to is the one the user works in: no dialog of the
  // program stands in front of it. A hover window is never drawn over one.
  bool OwnerInFront() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void HoverTimerTick();
  IPaneHost* Owner_;
  CellMetrics Cells_;  // the panes' grid: a row reads as it does in its pane
};
