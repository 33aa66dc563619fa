/*
 * Runs a modal dialog that asks for a line number in the left or right pane and returns it.
 * Execute stores each side's highest number, and ApplySide copies the chosen side's value into
 * MaxCurrent and rewrites the range label. Validate reruns on every edit or side change and
 * enables Go To only when CheckGotoLine returns Ok, so neither the button nor Enter can accept a
 * rejected number.
 */
#include "mainwindow/gui/GoToLineDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "foundation/view/ViewModel.h"
#include "mainwindow/Navigation.h"

namespace {

// Sets both roles so one helper colours a label, which draws with WindowText, and a line edit,
// which draws with Text.
void SetTextColour(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::Text, c);
  w->setPalette(pal);
}

}  // namespace

GoToLineDialog::GoToLineDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Goto Line ");
  LineNumberLabel = new QLabel("Line No:", this);
  LineNumberEdit = new QLineEdit(this);
  // Only digits get in, so toInt fails only on an empty or over-long number, and then it gives 0.
  LineNumberEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), LineNumberEdit));
  RangeLabel = new QLabel("Range: 1 .. 10000", this);
  NotInViewLabel = new QLabel(this);
  NotInViewLabel->hide();
  LeftSideRadio = new QRadioButton("Left pane", this);
  RightSideRadio = new QRadioButton("Right pane", this);
  LeftSideRadio->setChecked(true);
  GoToButton = new QPushButton(" Go To  ", this);
  CancelButton = new QPushButton(" Cancel", this);
  GoToButton->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(LineNumberLabel, 0, 0);
  grid->addWidget(LineNumberEdit, 0, 1);
  grid->addWidget(RangeLabel, 1, 1);
  grid->addWidget(LeftSideRadio, 2, 0);
  grid->addWidget(RightSideRadio, 2, 1);
  grid->addWidget(NotInViewLabel, 3, 0, 1, 2);
  grid->addWidget(GoToButton, 4, 0);
  grid->addWidget(CancelButton, 4, 1);
  connect(LineNumberEdit, &QLineEdit::textChanged, this, [this] { Validate(); });
  connect(LineNumberEdit, &QLineEdit::returnPressed, this, [this] {
    if (GoToButton->isEnabled()) accept();
  });
  // Only the left button is watched: in the exclusive pair it toggles on every change of side.
  connect(LeftSideRadio, &QRadioButton::toggled, this, [this] { ApplySide(); });
  connect(GoToButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

int GoToLineDialog::ChosenSide() const { return RightSideRadio->isChecked() ? 2 : 1; }

void GoToLineDialog::ApplySide() {
  // For example, MaxLeft 500 and MaxRight 800 with the right pane chosen give MaxCurrent 800 and
  // "Range: 1 .. 800".
  MaxCurrent = ChosenSide() == 2 ? MaxRight : MaxLeft;
  LineNumberEdit->setMaxLength(std::max(LineNumWidth, 1));
  RangeLabel->setText(QString("Range: 1 .. %1").arg(MaxCurrent));
  Validate();
}

void GoToLineDialog::Validate() {
  const int n = LineNumberEdit->text().isEmpty() ? 0 : LineNumberEdit->text().toInt();
  const GoToLineCheck check = CheckGotoLine(n, MaxCurrent, ChosenSide());
  const QColor text = palette().color(QPalette::WindowText);
  GoToButton->setEnabled(check == GoToLineCheck::Ok);
  NotInViewLabel->setVisible(check != GoToLineCheck::Ok);
  SetTextColour(RangeLabel, check == GoToLineCheck::OutOfRange ? Qt::red : text);
  SetTextColour(LineNumberEdit, check == GoToLineCheck::Ok ? text : Qt::red);
  // Any other non-Ok result keeps the message last set.
  if (check == GoToLineCheck::OutOfRange)
    NotInViewLabel->setText("Line number is out of range!");
  else if (check == GoToLineCheck::NotInFilter)
    NotInViewLabel->setText("Line number is not available in current filter!");
}

int GoToLineDialog::Execute(const QPoint& pos, int leftMax, bool rightAllowed, int rightMax) {
  move(pos);
  MaxLeft = leftMax;
  MaxRight = rightMax;
  RightSideRadio->setEnabled(rightAllowed);
  // The explicit ApplySide below is still needed: when the left pane is already checked no toggle
  // fires, and the range would keep the previous call's limits.
  if (!rightAllowed) LeftSideRadio->setChecked(true);
  ApplySide();
  LineNumberEdit->setFocus();
  LineNumberEdit->selectAll();
  if (exec() != QDialog::Accepted) return -1;
  return LineNumberEdit->text().toInt();
}
