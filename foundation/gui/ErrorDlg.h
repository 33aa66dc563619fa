// The error dialog: asks whether a failed file operation is to be tried
// again, or whether a partly written file is to be kept. The questions and
// their texts come from the retry policy (foundation/RetryPolicy.h).
#pragma once

#include <QDialog>
#include <QTimer>

#include "foundation/RetryPolicy.h"

class QLabel;
class QPushButton;

class TF_ErrorDlg : public QDialog, public IErrorPrompter {
  Q_OBJECT

 public:
  explicit TF_ErrorDlg(QWidget* parent = nullptr);

  TErrorDecision Ask(const TErrorQuestion& question) override;
  // Places the dialog (top, left); a negative top leaves it where it is.
  void Reset(int top, int left);
  // Fills the labels and buttons for a question without showing the dialog.
  void Prepare(const TErrorQuestion& question);

  QLabel* L_ErrorTxt = nullptr;
  QLabel* L_Txt1 = nullptr;
  QLabel* L_Txt2 = nullptr;
  QLabel* L_Txt3 = nullptr;
  QLabel* L_Filename = nullptr;
  QLabel* L_Txt4 = nullptr;
  QLabel* L_AskKeep = nullptr;
  QLabel* L_RetryCount = nullptr;
  QPushButton* B_Yes = nullptr;
  QPushButton* B_YesAll = nullptr;
  QPushButton* B_No = nullptr;
  QPushButton* B_NoAll = nullptr;
  QPushButton* B_Cancel = nullptr;
  QTimer timFlash;

 private:
  void timFlashTimer();
  bool Red_ = false;
};
