/*
 * HoverTextWindow shows a row's full text in a frameless tooltip window wrapped on the panes' cell
 * grid, and passes mouse input on to an IPaneHost. ShowHoverText lays out the lines, and
 * DelayTimer's tick then shows (TimerTag 0) or hides (TimerTag 1) the window. Before showing, it
 * checks OwnerInFront at two points: when the text is requested and again on the tick. An event
 * filter on the parent's top-level window hides the text whenever that window is blocked by a
 * modal dialog or deactivated.
 */
#include "mainwindow/gui/HoverTextWindow.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>

#include "mainwindow/HoverLines.h"
#include "mainwindow/gui/PaneHost.h"

HoverTextWindow::HoverTextWindow(IPaneHost* host, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), Owner_(host) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  setPalette(pal);
  DelayTimer.setSingleShot(true);
  // The double-click interval is used as the delay, so a double click can reach this window before
  // the hide armed by the first press fires.
  DelayTimer.setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
  connect(&DelayTimer, &QTimer::timeout, this, [this] { HoverTimerTick(); });
  SetHoverFont(font());
  // The filter sits on the top-level window, so its WindowBlocked and WindowDeactivate events
  // reach eventFilter. Without a parent, nothing is watched.
  if (parent) parent->window()->installEventFilter(this);
}

bool HoverTextWindow::OwnerInFront() const {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  // With no owner window there is nothing to stand in front of, so showing is allowed.
  if (!owner) return true;
  const QWidget* modal = QApplication::activeModalWidget();
  // Any modal widget other than the owner means a dialog is up.
  if (modal && modal != owner) return false;
  const QWidget* active = QApplication::activeWindow();
  // No active window at all, the owner itself, or this hover window all count as the owner being
  // in front.
  return !active || active == owner || active == this;
}

bool HoverTextWindow::eventFilter(QObject* watched, QEvent* event) {
  // A dialog came in front of the owner: the text goes.
  const QEvent::Type type = event->type();
  // The event is never consumed; hiding is only a side effect of it.
  if (type == QEvent::WindowBlocked || type == QEvent::WindowDeactivate) HideHoverText();
  return QWidget::eventFilter(watched, event);
}

void HoverTextWindow::SetHoverFont(const QFont& font) {
  setFont(font);
  const QFontMetrics fm(font);
  LineHeight = fm.height();
  // The cell width is a space's advance, so wrapping and drawing keep each character on its pane
  // column.
  Cells_ = CellMetrics::Of(font, nullptr, fm.horizontalAdvance(QChar(' ')));
  // After a font change, HoverRow is cleared so the row's text is asked for again under the new
  // metrics.
  HoverRow = -1;
}

void HoverTextWindow::ShowHoverText(int x, int y, const std::string& text) {
  DelayTimer.stop();
  // A text requested while a dialog is in front is refused before any layout, and any pending
  // state is cleared with it.
  if (!OwnerInFront()) {
    HideHoverText();
    return;
  }
  move(x, y);
  const QScreen* screen = QApplication::screenAt(QPoint(x, y));
  // When no screen contains the point, the edge lies 100000 pixels away, which leaves the wrapping
  // in effect unlimited.
  const int screenRight = screen ? screen->geometry().right() + 1 : x + 100000;
  const int cellWidth = Cells_.CharWidth;
  const HoverLines wrapped = WrapHoverText(
      text, x, screenRight, [cellWidth](const std::string& s) { return TextCells(s) * cellWidth; });
  Lines = wrapped.Lines;
  LineCount = static_cast<int>(Lines.size());
  // One extra pixel of height keeps the border, drawn in the last pixel row, off the last line of
  // text.
  resize(wrapped.Width, LineHeight * LineCount + 1);
  if (!isVisible()) {
    TimerTag = 0;
    DelayTimer.start();
  } else {
    update();
  }
}

void HoverTextWindow::HideHoverText() {
  DelayTimer.stop();
  // A text still waiting to show is forgotten too, so the row can ask again.
  HoverRow = -1;
  HoverSide = 0;
  if (isVisible()) hide();
}

void HoverTextWindow::HoverTimerTick() {
  DelayTimer.stop();
  // The check repeats at the tick because a dialog may have opened during the delay.
  if (TimerTag != 0 || !OwnerInFront()) {
    HideHoverText();
    return;
  }
  show();
  // Shown where the mouse no longer is: gone again at once.
  if (!frameGeometry().contains(QCursor::pos())) HideHoverText();
}

void HoverTextWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setFont(font());
  for (int i = 0; i < LineCount; ++i) {
    const CellRow line(Lines[i], 1);
    // Line i is drawn at y LineHeight times i, TextLeft pixels from the left edge.
    DrawCellRange(p, Cells_, TextLeft, LineHeight * i, line, 0, line.Cells());
  }
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

QPoint Global(const QMouseEvent* event) { return event->globalPosition().toPoint(); }

}  // namespace

void HoverTextWindow::mousePressEvent(QMouseEvent* event) {
  Owner_->HoverMouseDown(event->button(), event->modifiers(), Global(event));
  TimerTag = 1;
  // After a press, the window hides one double-click interval later unless a new text arrives
  // first.
  DelayTimer.start();
}

// The release goes on to the host, so a selection that began through this window also ends there.
void HoverTextWindow::mouseReleaseEvent(QMouseEvent*) { Owner_->PaneMouseUp(); }

void HoverTextWindow::mouseMoveEvent(QMouseEvent* event) {
  // Moves are forwarded only for texts of two or more lines, and only below the first line.
  if (LineCount >= 2 && event->position().y() > LineHeight)
    Owner_->HoverMouseMove(event->modifiers(), Global(event));
}

void HoverTextWindow::mouseDoubleClickEvent(QMouseEvent*) {
  // The window goes before the host handles the double click.
  HideHoverText();
  Owner_->PaneDoubleClick();
}

void HoverTextWindow::leaveEvent(QEvent*) {
  TimerTag = 1;
  // Leaving delays the hide; a ShowHoverText call before the tick stops this timer.
  DelayTimer.start();
}
