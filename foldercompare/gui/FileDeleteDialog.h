// The delete confirmation: is a write protected, hidden or system file to be
// deleted anyway? Keeps one sticky answer per kind of file.
#pragma once

#include <QDialog>
#include <string>

#include "foldercompare/DeleteList.h"

class QLabel;
class QPushButton;

class FileDeleteDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FileDeleteDialog(QWidget* parent = nullptr);

  // Asks about path and stores the answer in the sticky answer of kind
  // (cancel in all four); the answer.
  ErrorDecision Ask(const std::string& path, int kind);
  void ResetAnswers() { Answers.Reset(); }

  // The sticky answers; their Ask is this dialog's question.
  DeleteAnswers Answers;

  QLabel* FileTitle = nullptr;
  QLabel* FileNameText = nullptr;
  QLabel* FolderTitle = nullptr;
  QLabel* FolderLabel = nullptr;
  QLabel* QuestionLine1 = nullptr;
  QLabel* QuestionLine2 = nullptr;
  QLabel* QuestionLine3 = nullptr;
  QLabel* AskDeleteLabel = nullptr;
  QPushButton* AnswerYesButton = nullptr;
  QPushButton* AnswerYesToAllButton = nullptr;
  QPushButton* AnswerNoButton = nullptr;
  QPushButton* AnswerNoToAllButton = nullptr;
  QPushButton* CancelButton = nullptr;

 private:
  ErrorDecision Question(const std::string& path, int kind);
};
