// The properties of one file or folder of a pane: name, location, type,
// size (a folder's with its number of files and folders), the times and the
// attributes. The read-only attribute, the times and a file's name can be
// changed; the main window hears of each change through a callback.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <string>

#include "foundation/ffFileInfo.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TfProperties : public QDialog {
  Q_OBJECT

 public:
  explicit TfProperties(QWidget* parent = nullptr);

  // Fills, shows modally and applies the changes when OK closed it.
  void Execute(QPoint position, int row, const std::string& path, int isFolder);
  // The steps of Execute, for callers that show the dialog themselves.
  void Fill(int row, const std::string& path, int isFolder);
  void ApplyChanges();
  void cbReadOnlyClick();

  bool Changed = false;
  bool IsRoot = false;
  bool IsFolder = false;
  int OrigAttr = 0;
  int NewAttr = 0;
  int Row = -1;
  std::string Path;
  std::string OrigName;
  TFileTime Created = 0, Modified = 0, Accessed = 0;

  std::function<void(int row, TFileTime modified)> OnTimeChanged;
  std::function<void(int row, int attr)> OnAttrChanged;
  std::function<void(int row, const std::string& newName)> OnRenamed;

  QLineEdit* eName = nullptr;
  QLineEdit* eLocation = nullptr;
  QLabel* lType = nullptr;
  QLabel* lSize = nullptr;
  QLabel* lContainsTit = nullptr;
  QLabel* lContains = nullptr;
  QDateEdit* dCreated = nullptr;
  QDateEdit* dModified = nullptr;
  QDateEdit* dAccessed = nullptr;
  QTimeEdit* tCreated = nullptr;
  QTimeEdit* tModified = nullptr;
  QTimeEdit* tAccessed = nullptr;
  QCheckBox* cbReadOnly = nullptr;
  QCheckBox* cbHidden = nullptr;
  QCheckBox* cbSystem = nullptr;
  QCheckBox* cbArchive = nullptr;
  QLabel* lError = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bCancel = nullptr;

 private:
  void FillForFile(const std::string& path);
  void FillForFolder(const std::string& path);
  void ShowReadError(int code);
  void SetValuesVisible(bool visible);
  void SetValuesEnabled(bool enabled);
  void SetTimes(TFileTime created, TFileTime modified, TFileTime accessed);
  void SetAttrBoxes(int attr);
  QWidget* Values_ = nullptr;
  bool Filling_ = false;
};
