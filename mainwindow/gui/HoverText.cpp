/*
 * TF_HoverText is a frameless tooltip window that shows the whole text of a row, wrapped to the
 * screen's right edge and measured in the panes' grid cells. ShowHoverText sizes and fills the
 * window, then a single-shot timer set to the double-click interval decides what happens next:
 * with TimerTag 0 its tick shows the window, with 1 it hides it. Presses, releases, moves and
 * double clicks are passed on to the owning TF_Main. Pressing or leaving arms a delayed hide.
 * SetHoverFont sets the line height and cell width that both wrapping and painting depend on.
 */
#include "mainwindow/gui/HoverText.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>

#include "mainwindow/HoverLines.h"
#include "mainwindow/gui/BrenumMain.h"

TF_HoverText::TF_HoverText(TF_Main* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), Owner_(owner) {
  // The window shows without taking activation, so the main window keeps the keyboard while the
  // text is up.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // With tracking on, moves arrive with no button held, and mouseMoveEvent can forward them.
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  setPalette(pal);
  Timer1.setSingleShot(true);
  // The delay equals the double-click interval, so a second click can still reach
  // mouseDoubleClickEvent before the hide armed by the first press fires.
  Timer1.setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The default font is measured here, so LineHeight and the cell width are set before any text is
  // laid out.
  SetHoverFont(font());
}

void TF_HoverText::SetHoverFont(const QFont& font) {
  setFont(font);
  const QFontMetrics fm(font);
  LineHeight = fm.height();
  // The width of one cell is the advance of a space. With a 7-pixel space, a 20-cell line is 140
  // pixels wide.
  Cells_ = TCellMetrics::Of(font, nullptr, fm.horizontalAdvance(QChar(' ')));
  // After a font change the row's text is asked for again rather than kept from the old metrics.
  HoverRow = -1;
}

void TF_HoverText::ShowHoverText(int x, int y, const std::string& text) {
  // Any pending show or hide is dropped; the new text decides below.
  Timer1.stop();
  move(x, y);
  const QScreen* screen = QApplication::screenAt(QPoint(x, y));
  // With no screen at the point, the edge is put 100000 pixels past x, which leaves wrapping in
  // effect unlimited.
  const int screenRight = screen ? screen->geometry().right() + 1 : x + 100000;
  const int cellWidth = Cells_.CharWidth;
  const THoverLines wrapped = WrapHoverText(
      text, x, screenRight, [cellWidth](const std::string& s) { return TextCells(s) * cellWidth; });
  Lines = wrapped.Lines;
  LineCount = static_cast<int>(Lines.size());
  // The height gets one extra pixel, so the bottom border drawn by paintEvent sits below the last
  // line instead of on it.
  resize(wrapped.Width, LineHeight * LineCount + 1);
  if (!isVisible()) {
    // A hidden window waits for the tick to show it; a visible one only repaints with the new
    // lines.
    TimerTag = 0;
    Timer1.start();
  } else {
    update();
  }
}

void TF_HoverText::HideHoverText() {
  Timer1.stop();
  // A text still waiting to show is forgotten too, so the row can ask again.
  HoverRow = -1;
  HoverSide = 0;
  if (isVisible()) hide();
}

void TF_HoverText::Timer1Timer() {
  Timer1.stop();
  // Tag 1 comes from a press or from leaving, and means this tick hides.
  if (TimerTag != 0) {
    HideHoverText();
    return;
  }
  show();
  // Shown where the mouse no longer is: gone again at once.
  if (!frameGeometry().contains(QCursor::pos())) HideHoverText();
}

void TF_HoverText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setFont(font());
  for (int i = 0; i < LineCount; ++i) {
    // Each line is drawn over all its cells from cell 0, on the same grid the panes use.
    const TCellRow line(Lines[i], 1);
    DrawCellRange(p, Cells_, TextLeft, LineHeight * i, line, 0, line.Cells());
  }
  p.setPen(QColor(0x80, 0x80, 0x80));
  // The rectangle is shrunk by one pixel, so its right and bottom edges fall inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

QPoint Global(const QMouseEvent* event) { return event->globalPosition().toPoint(); }

}  // namespace

void TF_HoverText::mousePressEvent(QMouseEvent* event) {
  // The press goes to the owner in screen coordinates, then a hide is armed for after the
  // double-click interval.
  Owner_->HoverMouseDown(event->button(), event->modifiers(), Global(event));
  TimerTag = 1;
  Timer1.start();
}

void TF_HoverText::mouseReleaseEvent(QMouseEvent*) { Owner_->FormMouseUp(); }

void TF_HoverText::mouseMoveEvent(QMouseEvent* event) {
  // Only multi-line texts forward moves, and only below the first line. With LineHeight 16, a move
  // at y 10 is not passed on.
  if (LineCount >= 2 && event->position().y() > LineHeight)
    Owner_->HoverMouseMove(event->modifiers(), Global(event));
}

void TF_HoverText::mouseDoubleClickEvent(QMouseEvent*) {
  // The window hides before the double click goes to the owner.
  HideHoverText();
  Owner_->FormDblClick();
}

void TF_HoverText::leaveEvent(QEvent*) {
  // Leaving hides after the delay, not at once; a ShowHoverText call before the tick stops the
  // timer and keeps the window.
  TimerTag = 1;
  Timer1.start();
}
