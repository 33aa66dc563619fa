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

class TF_FileReplaceDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TF_FileReplaceDlg(QWidget* parent = nullptr);

  // Asks; the answer as the copy's decisions hold it (0 no, 1 yes, 2 yes to
  // all, 3 no to all, 4 cancel; closing the window counts as cancel).
  std::uint8_t Execute(const std::string& targetFolder, const std::string& sourceFolder, int kind,
                       const std::string& fileName);

  QLabel* L_FolderTxt = nullptr;
  QLabel* L_Folder = nullptr;
  QLabel* L_Txt1 = nullptr;
  QLabel* L_Txt2 = nullptr;
  QLabel* L_Txt3 = nullptr;
  QLabel* L_Filename = nullptr;
  QLabel* L_File1AttrTxt = nullptr;
  QLabel* L_File1Size = nullptr;
  QLabel* L_File1Date = nullptr;
  QLabel* L_File2AttrTxt = nullptr;
  QLabel* L_File2Size = nullptr;
  QLabel* L_File2Date = nullptr;
  QPushButton* B_Yes = nullptr;
  QPushButton* B_YesAll = nullptr;
  QPushButton* B_No = nullptr;
  QPushButton* B_NoAll = nullptr;
  QPushButton* B_Cancel = nullptr;
  QTimer timBlink;

 private:
  void BuildForm();
  void Blink();
};
