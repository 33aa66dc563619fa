/*
 * Builds the five-button answer row of a per-file question and wires each button to end the dialog
 * with a result code taken from the caller's answer table.
 */
#include "foldercompare/gui/AnswerButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

AnswerButtons AddAnswerButtons(QDialog* dialog, QBoxLayout* column, const int (&answers)[5]) {
  AnswerButtons b;
  b.Yes = new QPushButton("&Yes", dialog);
  b.YesToAll = new QPushButton("Yes, &all", dialog);
  b.No = new QPushButton("&No", dialog);
  b.NoToAll = new QPushButton("No, all", dialog);
  b.Cancel = new QPushButton("Cancel", dialog);
  auto* row = new QHBoxLayout;
  QPushButton* const buttons[] = {b.Yes, b.YesToAll, b.No, b.NoToAll, b.Cancel};
  for (int i = 0; i < 5; ++i) {
    row->addWidget(buttons[i]);
    // Adding one keeps an answer of 0 apart from QDialog::Rejected (0), which closing the window
    // returns.
    QObject::connect(buttons[i], &QPushButton::clicked, dialog,
                     [dialog, a = answers[i]] { dialog->done(a + 1); });
  }
  column->addLayout(row);
  return b;
}
