// The replace question of the copy: may an existing (or write protected,
// hidden, system) target file be changed? Shows both files' sizes and
// dates and blinks a warning when the existing file is the newer one.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

class FileReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FileReplaceDialog(QWidget* parent = nullptr);

  // Asks; the answer as the copy's decisions hold it (0 no, 1 yes, 2 yes to
  // all, 3 no to all, 4 cancel; closing the window counts as cancel).
  std::uint8_t Execute(const std::string& targetFolder, const std::string& sourceFolder, int kind,
                       const std::string& fileName);

  QLabel* FolderTitle = nullptr;
  QLabel* FolderLabel = nullptr;
  QLabel* QuestionLine1 = nullptr;
  QLabel* QuestionLine2 = nullptr;
  QLabel* QuestionLine3 = nullptr;
  QLabel* FileNameText = nullptr;
  QLabel* SourceAttributesTitle = nullptr;
  QLabel* SourceSizeLabel = nullptr;
  QLabel* SourceDateLabel = nullptr;
  QLabel* TargetAttributesTitle = nullptr;
  QLabel* TargetSizeLabel = nullptr;
  QLabel* TargetDateLabel = nullptr;
  QPushButton* AnswerYesButton = nullptr;
  QPushButton* AnswerYesToAllButton = nullptr;
  QPushButton* AnswerNoButton = nullptr;
  QPushButton* AnswerNoToAllButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QTimer BlinkTimer;

 private:
  void BuildForm();
  void Blink();
};
