// The error dialog: asks whether a failed file operation is to be tried
// again, or whether a partly written file is to be kept. The questions and
// their texts come from the retry policy (foundation/shared/RetryPolicy.h).
#pragma once

#include <QDialog>
#include <QTimer>

#include "foundation/shared/RetryPolicy.h"

class QLabel;
class QPushButton;

class ErrorDialog : public QDialog, public IErrorPrompter {
  Q_OBJECT

 public:
  explicit ErrorDialog(QWidget* parent = nullptr);

  ErrorDecision Ask(const ErrorQuestion& question) override;
  // Places the dialog (top, left); a negative top leaves it where it is.
  void Reset(int top, int left);
  // Fills the labels and buttons for a question without showing the dialog.
  void Prepare(const ErrorQuestion& question);

  QLabel* ErrorTextLabel = nullptr;
  QLabel* QuestionLine1 = nullptr;
  QLabel* QuestionLine2 = nullptr;
  QLabel* QuestionLine3 = nullptr;
  QLabel* FileNameText = nullptr;
  QLabel* QuestionLine4 = nullptr;
  QLabel* AskKeepLabel = nullptr;
  QLabel* RetryCountLabel = nullptr;
  QPushButton* AnswerYesButton = nullptr;
  QPushButton* AnswerYesToAllButton = nullptr;
  QPushButton* AnswerNoButton = nullptr;
  QPushButton* AnswerNoToAllButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QTimer FlashTimer;

 private:
  void ErrorFlashTick();
  bool Red_ = false;
};
