// The "Goto Line" dialog: a line number for the left or right pane, checked
// on every change against the side's highest number and the rows the
// current filter shows.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfGotoLine : public QDialog {
  Q_OBJECT

 public:
  explicit TfGotoLine(QWidget* parent);

  QLabel* lLineNo = nullptr;
  QLineEdit* eLineNo = nullptr;
  QLabel* L_Range = nullptr;
  QLabel* L_NotInView = nullptr;
  QRadioButton* rbGTL = nullptr;
  QRadioButton* rbGTR = nullptr;
  QPushButton* B_Goto = nullptr;
  QPushButton* B_Cancel = nullptr;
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
