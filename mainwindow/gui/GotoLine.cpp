/*
 * Runs a modal dialog that asks for a line number in the left or right pane and returns it.
 * Execute records both sides' highest numbers, ApplySide picks the chosen side's into MaxCurrent
 * and rewrites the range label, and Validate reruns on every edit or side change. Go To is enabled
 * only when CheckGotoLine returns Ok.
 */
#include "mainwindow/gui/GotoLine.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "foundation/FCData.h"
#include "mainwindow/Navigation.h"

namespace {

// Sets both roles so one helper colours a label, which uses WindowText, and a line edit, which
// uses Text.
void SetTextColour(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::Text, c);
  w->setPalette(pal);
}

}  // namespace

TfGotoLine::TfGotoLine(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Goto Line ");
  lLineNo = new QLabel("Line No:", this);
  eLineNo = new QLineEdit(this);
  // With digits only, toInt fails just on an empty or over-long number, giving 0.
  eLineNo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), eLineNo));
  L_Range = new QLabel("Range: 1 .. 10000", this);
  L_NotInView = new QLabel(this);
  L_NotInView->hide();
  rbGTL = new QRadioButton("Left pane", this);
  rbGTR = new QRadioButton("Right pane", this);
  rbGTL->setChecked(true);
  B_Goto = new QPushButton(" Go To  ", this);
  B_Cancel = new QPushButton(" Cancel", this);
  B_Goto->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(lLineNo, 0, 0);
  grid->addWidget(eLineNo, 0, 1);
  grid->addWidget(L_Range, 1, 1);
  grid->addWidget(rbGTL, 2, 0);
  grid->addWidget(rbGTR, 2, 1);
  grid->addWidget(L_NotInView, 3, 0, 1, 2);
  grid->addWidget(B_Goto, 4, 0);
  grid->addWidget(B_Cancel, 4, 1);
  connect(eLineNo, &QLineEdit::textChanged, this, [this] { Validate(); });
  connect(eLineNo, &QLineEdit::returnPressed, this, [this] {
    if (B_Goto->isEnabled()) accept();
  });
  // Watching the left button suffices: in the exclusive pair it toggles on every change of side.
  connect(rbGTL, &QRadioButton::toggled, this, [this] { ApplySide(); });
  connect(B_Goto, &QPushButton::clicked, this, &QDialog::accept);
  connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfGotoLine::ChosenSide() const { return rbGTR->isChecked() ? 2 : 1; }

void TfGotoLine::ApplySide() {
  // For example, MaxLeft 500 and MaxRight 800 with the right pane chosen give MaxCurrent 800 and
  // "Range: 1 .. 800".
  MaxCurrent = ChosenSide() == 2 ? MaxRight : MaxLeft;
  eLineNo->setMaxLength(std::max(LineNumWidth, 1));
  L_Range->setText(QString("Range: 1 .. %1").arg(MaxCurrent));
  Validate();
}

void TfGotoLine::Validate() {
  const int n = eLineNo->text().isEmpty() ? 0 : eLineNo->text().toInt();
  const TGotoCheck check = CheckGotoLine(n, MaxCurrent, ChosenSide());
  const QColor text = palette().color(QPalette::WindowText);
  B_Goto->setEnabled(check == TGotoCheck::Ok);
  L_NotInView->setVisible(check != TGotoCheck::Ok);
  SetTextColour(L_Range, check == TGotoCheck::OutOfRange ? Qt::red : text);
  SetTextColour(eLineNo, check == TGotoCheck::Ok ? text : Qt::red);
  // Any other non-Ok result keeps the last message.
  if (check == TGotoCheck::OutOfRange)
    L_NotInView->setText("Line number is out of range!");
  else if (check == TGotoCheck::NotInFilter)
    L_NotInView->setText("Line number is not available in current filter!");
}

int TfGotoLine::Execute(const QPoint& pos, int leftMax, bool rightAllowed, int rightMax) {
  move(pos);
  MaxLeft = leftMax;
  MaxRight = rightMax;
  rbGTR->setEnabled(rightAllowed);
  // ApplySide is still called below because, if the left pane was already checked, no toggle fires
  // and the old limits would remain.
  if (!rightAllowed) rbGTL->setChecked(true);
  ApplySide();
  eLineNo->setFocus();
  eLineNo->selectAll();
  if (exec() != QDialog::Accepted) return -1;
  return eLineNo->text().toInt();
}
