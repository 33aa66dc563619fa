// The "Goto Line" dialog: a line number for the left or right pane, checked
// on every change against the side's highest number and the rows the
// current filter shows.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class GoToLineDialog : public QDialog {
  Q_OBJECT

 public:
  explicit GoToLineDialog(QWidget* parent);

  QLabel* LineNumberLabel = nullptr;
  QLineEdit* LineNumberEdit = nullptr;
  QLabel* RangeLabel = nullptr;
  QLabel* NotInViewLabel = nullptr;
  QRadioButton* LeftSideRadio = nullptr;
  QRadioButton* RightSideRadio = nullptr;
  QPushButton* GoToButton = nullptr;
  QPushButton* CancelButton = nullptr;
  int MaxLeft = 0;
  int MaxRight = 0;
  int MaxCurrent = 0;

  // Places the dialog at pos and runs it; the line number, or -1 when it was
  // cancelled. rightAllowed enables the right pane.
  int Execute(const QPoint& pos, int leftMax, bool rightAllowed, int rightMax);
  int ChosenSide() const;
  // Sets the range of the chosen side and checks the number again.
  void ApplySide();
  void Validate();
};
