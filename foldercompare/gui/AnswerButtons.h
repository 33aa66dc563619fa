// The answer row of the per-file questions (delete a file, replace a file).
#pragma once

class QBoxLayout;
class QDialog;
class QPushButton;

struct AnswerButtons {
  QPushButton* Yes = nullptr;
  QPushButton* YesToAll = nullptr;
  QPushButton* No = nullptr;
  QPushButton* NoToAll = nullptr;
  QPushButton* Cancel = nullptr;
};

// Adds "&Yes", "Yes, &all", "&No", "No, all" and "Cancel" in one row below
// `column`; each button ends `dialog` with its answer (in that order) + 1.
AnswerButtons AddAnswerButtons(QDialog* dialog, QBoxLayout* column, const int (&answers)[5]);
