/*
 * Builds a modeless find dialog that reports through two optional callbacks: Find Next calls
 * OnFind, and every hide of the dialog calls OnClose. The search text stays in SearchTextEdit,
 * while Options() gathers the check boxes and the direction, which starts on Down.
 */
#include "mainwindow/gui/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Find");
  setModal(false);
  SearchTextEdit = new QLineEdit(this);
  SearchTextEdit->setMaxLength(255);
  WholeWordCheck = new QCheckBox("Match &whole word only", this);
  MatchCaseCheck = new QCheckBox("Match &case", this);
  auto* direction = new QGroupBox("Direction", this);
  UpRadio = new QRadioButton("&Up", direction);
  DownRadio = new QRadioButton("&Down", direction);
  DownRadio->setChecked(true);
  auto* dirLayout = new QVBoxLayout(direction);
  dirLayout->addWidget(UpRadio);
  dirLayout->addWidget(DownRadio);
  FindButton = new QPushButton("&Find Next", this);
  CancelButton = new QPushButton("Cancel", this);
  // As the default button, Find Next is pressed by Enter in the text field.
  FindButton->setDefault(true);
  auto* grid = new QGridLayout(this);
  // The label's mnemonic moves the focus to the text field.
  auto* what = new QLabel("Fi&nd what:", this);
  what->setBuddy(SearchTextEdit);
  grid->addWidget(what, 0, 0);
  grid->addWidget(SearchTextEdit, 0, 1);
  grid->addWidget(FindButton, 0, 2);
  grid->addWidget(WholeWordCheck, 1, 0, 1, 2);
  grid->addWidget(CancelButton, 1, 2);
  grid->addWidget(MatchCaseCheck, 2, 0);
  grid->addWidget(direction, 2, 1);
  // An unset OnFind is skipped, since calling an empty std::function throws.
  connect(FindButton, &QPushButton::clicked, this, [this] {
    if (OnFind) OnFind();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
}

FindOptions FindDialog::Options() const {
  FindOptions o;
  o.Down = DownRadio->isChecked();
  o.MatchCase = MatchCaseCheck->isChecked();
  o.WholeWord = WholeWordCheck->isChecked();
  return o;
}

// Runs on every hide, whether from Cancel, the title bar or code, so OnClose follows the base
// handler in each of those cases.
void FindDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (OnClose) OnClose();
}
