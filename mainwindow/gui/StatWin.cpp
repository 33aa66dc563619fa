/*
 * A small tool window placed over its owner that shows a message, a second line that can carry a
 * percentage, a 0..100 progress bar and a Cancel button. Setting the message moves the window,
 * showing it is a separate call, and Cancel or Escape runs the abort callback and hides it.
 */
#include "mainwindow/gui/StatWin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TStatusWin::TStatusWin(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), Owner_(owner) {
  setWindowTitle(" Velloran ");
  setCursor(Qt::WaitCursor);
  L_TextLine1 = new QLabel(this);
  L_TextLine2 = new QLabel(this);
  PBar1 = new QProgressBar(this);
  PBar1->setRange(0, 100);
  PBar1->setTextVisible(false);
  B_Cancel = new QPushButton("Cancel", this);
  B_Cancel->setCursor(Qt::ArrowCursor);
  auto* column = new QVBoxLayout(this);
  column->addWidget(L_TextLine1);
  column->addWidget(L_TextLine2);
  column->addWidget(PBar1);
  column->addWidget(B_Cancel, 0, Qt::AlignHCenter);
  setFixedSize(420, 150);
  SetPercentDisplay(true);
  connect(B_Cancel, &QPushButton::clicked, this, [this] { B_CancelClick(); });
}

void TStatusWin::SetMessage(const std::string& text) {
  L_TextLine1->setText(QString::fromStdString(text));
  PlaceOverOwner();
}

void TStatusWin::PlaceOverOwner() {
  if (!Owner_) return;
  const QRect o = Owner_->frameGeometry();
  // Centred across the owner with the top edge at its vertical middle: an owner at 100,50 sized
  // 800x600 puts the 420-wide window at 290,350.
  move(o.left() + o.width() / 2 - width() / 2, o.top() + o.height() / 2);
}

void TStatusWin::SetPercent(int percent, bool percentText) {
  PBar1->setValue(percent);
  PBar1->show();
  // Without percentText the second line keeps its earlier text.
  if (percentText) L_TextLine2->setText(QString::number(percent) + "%");
}

void TStatusWin::SetPercentDisplay(bool on) {
  L_TextLine2->setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
}

void TStatusWin::ShowWindow(bool showBar) {
  PBar1->setVisible(showBar);
  ++ShownCount;
  show();
  raise();
}

void TStatusWin::HideWindow() { hide(); }

bool TStatusWin::ErrorDialogVisible() const { return ErrorDialogShown && ErrorDialogShown(); }

void TStatusWin::PumpMessages() { QApplication::processEvents(); }

void TStatusWin::B_CancelClick() {
  if (OnAbort) OnAbort();
  hide();
}

void TStatusWin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    B_CancelClick();
    return;
  }
  QWidget::keyPressEvent(event);
}
