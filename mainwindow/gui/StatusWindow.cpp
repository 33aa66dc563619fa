/*
 * Draws the status of a long operation: a tool window over its owner with a message, a second line
 * for a percentage, a progress bar from 0 to 100 and a Cancel button. Setting the message
 * re-centres the window; ShowWindow shows and raises it and counts each call, and Cancel or Escape
 * runs OnAbort before hiding.
 */
#include "mainwindow/gui/StatusWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

StatusWindow::StatusWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), Owner_(owner) {
  setWindowTitle(" Velloran ");
  setCursor(Qt::WaitCursor);
  FirstLineLabel = new QLabel(this);
  SecondLineLabel = new QLabel(this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  CancelButton = new QPushButton("Cancel", this);
  // The button shows an arrow while the rest of the window shows the wait cursor.
  CancelButton->setCursor(Qt::ArrowCursor);
  auto* column = new QVBoxLayout(this);
  column->addWidget(FirstLineLabel);
  column->addWidget(SecondLineLabel);
  column->addWidget(ProgressBar);
  column->addWidget(CancelButton, 0, Qt::AlignHCenter);
  setFixedSize(420, 150);
  SetPercentDisplay(true);
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

void StatusWindow::SetMessage(const std::string& text) {
  FirstLineLabel->setText(QString::fromStdString(text));
  PlaceOverOwner();
}

void StatusWindow::PlaceOverOwner() {
  if (!Owner_) return;
  const QRect o = Owner_->frameGeometry();
  // x centres the window on the owner and y is the owner's vertical middle: an owner at 0,0 of
  // 1000x700 gives 290,350 for the 420-wide window.
  move(o.left() + o.width() / 2 - width() / 2, o.top() + o.height() / 2);
}

void StatusWindow::SetPercent(int percent, bool percentText) {
  ProgressBar->setValue(percent);
  ProgressBar->show();
  if (percentText) SecondLineLabel->setText(QString::number(percent) + "%");
}

void StatusWindow::SetPercentDisplay(bool on) {
  SecondLineLabel->setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
}

void StatusWindow::ShowWindow(bool showBar) {
  ProgressBar->setVisible(showBar);
  ++ShownCount;
  show();
  raise();
}

void StatusWindow::HideWindow() { hide(); }

// False when no callback is set.
bool StatusWindow::ErrorDialogVisible() const { return ErrorDialogShown && ErrorDialogShown(); }

void StatusWindow::PumpMessages() { QApplication::processEvents(); }

void StatusWindow::CancelClicked() {
  if (OnAbort) OnAbort();
  hide();
}

void StatusWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    CancelClicked();
    return;
  }
  QWidget::keyPressEvent(event);
}
