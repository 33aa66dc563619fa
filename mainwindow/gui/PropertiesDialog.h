// The properties of one file or folder of a pane: name, location, type,
// size (a folder's with its number of files and folders), the times and the
// attributes. The read-only attribute, the times and a file's name can be
// changed; the main window hears of each change through a callback.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <string>

#include "foundation/files/FileInfo.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class PropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PropertiesDialog(QWidget* parent = nullptr);

  // Fills, shows modally and applies the changes when OK closed it.
  void Execute(QPoint position, int row, const std::string& path, int isFolder);
  // The steps of Execute, for callers that show the dialog themselves.
  void Fill(int row, const std::string& path, int isFolder);
  void ApplyChanges();
  void ReadOnlyToggled();

  bool Changed = false;
  bool IsRoot = false;
  bool IsFolder = false;
  int OrigAttr = 0;
  int NewAttr = 0;
  int Row = -1;
  std::string Path;
  std::string OrigName;
  FileTimeStamp Created = 0, Modified = 0, Accessed = 0;

  std::function<void(int row, FileTimeStamp modified)> OnTimeChanged;
  std::function<void(int row, int attr)> OnAttrChanged;
  std::function<void(int row, const std::string& newName)> OnRenamed;

  QLineEdit* NameEdit = nullptr;
  QLineEdit* LocationEdit = nullptr;
  QLabel* TypeLabel = nullptr;
  QLabel* SizeLabel = nullptr;
  QLabel* ContainsTitle = nullptr;
  QLabel* ContainsLabel = nullptr;
  QDateEdit* CreatedDate = nullptr;
  QDateEdit* ModifiedDate = nullptr;
  QDateEdit* AccessedDate = nullptr;
  QTimeEdit* CreatedTime = nullptr;
  QTimeEdit* ModifiedTime = nullptr;
  QTimeEdit* AccessedTime = nullptr;
  QCheckBox* ReadOnlyCheck = nullptr;
  QCheckBox* HiddenCheck = nullptr;
  QCheckBox* SystemCheck = nullptr;
  QCheckBox* ArchiveCheck = nullptr;
  QLabel* PropertiesErrorLabel = nullptr;
  QPushButton* PropertiesOkButton = nullptr;
  QPushButton* PropertiesCancelButton = nullptr;

 private:
  void FillForFile(const std::string& path);
  void FillForFolder(const std::string& path);
  void FitTextBoxes();
  void ShowReadError(int code);
  void SetValuesVisible(bool visible);
  void SetValuesEnabled(bool enabled);
  void SetTimes(FileTimeStamp created, FileTimeStamp modified, FileTimeStamp accessed);
  void SetAttrBoxes(int attr);
  QWidget* Values_ = nullptr;
  bool Filling_ = false;
};
