/*
 * Builds a modeless find dialog that reports through two optional callbacks: Find Next calls
 * OnFind, and every hide of the dialog calls OnClose. The search text stays in E_Text, while
 * Options() collects the check boxes and the direction, which starts on Down.
 */
#include "mainwindow/gui/FindDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Find");
  setModal(false);
  E_Text = new QLineEdit(this);
  E_Text->setMaxLength(255);
  CB_WholeWord = new QCheckBox("Match &whole word only", this);
  CB_MatchCase = new QCheckBox("Match &case", this);
  auto* direction = new QGroupBox("Direction", this);
  RB_Up = new QRadioButton("&Up", direction);
  RB_Down = new QRadioButton("&Down", direction);
  RB_Down->setChecked(true);
  auto* dirLayout = new QVBoxLayout(direction);
  dirLayout->addWidget(RB_Up);
  dirLayout->addWidget(RB_Down);
  B_Find = new QPushButton("&Find Next", this);
  B_Cancel = new QPushButton("Cancel", this);
  // Being the default button, Find Next is pressed by Enter in the text field.
  B_Find->setDefault(true);
  auto* grid = new QGridLayout(this);
  // The label's mnemonic moves the focus to the text field.
  auto* what = new QLabel("Fi&nd what:", this);
  what->setBuddy(E_Text);
  grid->addWidget(what, 0, 0);
  grid->addWidget(E_Text, 0, 1);
  grid->addWidget(B_Find, 0, 2);
  grid->addWidget(CB_WholeWord, 1, 0, 1, 2);
  grid->addWidget(B_Cancel, 1, 2);
  grid->addWidget(CB_MatchCase, 2, 0);
  grid->addWidget(direction, 2, 1);
  // An unset OnFind is skipped, because calling an empty std::function throws.
  connect(B_Find, &QPushButton::clicked, this, [this] {
    if (OnFind) OnFind();
  });
  connect(B_Cancel, &QPushButton::clicked, this, &QDialog::close);
}

TFindOptions TFindDialog::Options() const {
  TFindOptions o;
  o.Down = RB_Down->isChecked();
  o.MatchCase = CB_MatchCase->isChecked();
  o.WholeWord = CB_WholeWord->isChecked();
  return o;
}

// Called on every hide, from Cancel, the title bar or code alike, so OnClose runs after the base
// handler each time.
void TFindDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (OnClose) OnClose();
}
