// The delete confirmation: is a write protected, hidden or system file to be
// deleted anyway? Keeps one sticky answer per kind of file.
#pragma once

#include <QDialog>
#include <string>

#include "foldercompare/DeleteList.h"

class QLabel;
class QPushButton;

class TF_FileDeleteDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TF_FileDeleteDlg(QWidget* parent = nullptr);

  // Asks about path and stores the answer in the sticky answer of kind
  // (cancel in all four); the answer.
  TErrorDecision Ask(const std::string& path, int kind);
  void ResetAnswers() { Answers.Reset(); }

  // The sticky answers; their Ask is this dialog's question.
  TDeleteAnswers Answers;

  QLabel* L_FileTxt = nullptr;
  QLabel* L_Filename = nullptr;
  QLabel* L_FolderTxt = nullptr;
  QLabel* L_Folder = nullptr;
  QLabel* L_Txt1 = nullptr;
  QLabel* L_Txt2 = nullptr;
  QLabel* L_Txt3 = nullptr;
  QLabel* L_AskDelete = nullptr;
  QPushButton* B_Yes = nullptr;
  QPushButton* B_YesAll = nullptr;
  QPushButton* B_No = nullptr;
  QPushButton* B_NoAll = nullptr;
  QPushButton* B_Cancel = nullptr;

 private:
  TErrorDecision Question(const std::string& path, int kind);
};
