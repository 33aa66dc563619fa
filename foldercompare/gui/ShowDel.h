// The delete list: the files selected in the main window's folder view,
// the question, the deletion (finally or into the trash), the folders that
// became empty, and the log of every file.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "foldercompare/DeleteList.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TF_FileDeleteDlg;

// The delete list window as the main window fills it: Init, one AddItem per
// selected file, Execute (it asks, deletes and calls UpdateAfterDelete).
class IDeleteList {
 public:
  virtual ~IDeleteList() = default;
  virtual void Init(const QPoint& position, int side, int count) = 0;
  virtual void AddItem(int row, const std::string& path) = 0;
  virtual void Execute(int side) = 0;
};

class TF_ShowDel : public QDialog, public IDeleteList {
  Q_OBJECT

 public:
  explicit TF_ShowDel(TF_FileDeleteDlg& confirm, QWidget* parent = nullptr);

  // 0 idle or closed, 1 waiting for the decision, 2 deleting, 3 cancel
  // requested during deletion, 4 finished and waiting for Close.
  int State = 0;

  void Init(const QPoint& position, int side, int count) override;
  void AddItem(int row, const std::string& path) override;
  // Asks and waits until the window is done.
  void Execute(int side) override;

  // The deletion run: toTrash for "Move to Trashcan", else finally.
  void B_YesClick(bool toTrash);
  void B_NoClick();
  void L_NumOfDelFolderClick();

  // The main window updates a row (-1: everything).
  std::function<void(int row, int side)> OnUpdateAfterDelete;
  // Folders are removed only below this folder (the side's compare root).
  std::string StopRoot;
  // The warning when a deletion failed (a message box unless replaced).
  std::function<void(const std::string& text)> ShowWarning;
  const TDeleteResult& Result() const { return Result_; }
  const std::vector<TDeleteItem>& Items() const { return Items_; }

  QPushButton* B_Yes = nullptr;
  QPushButton* B_ToTrash = nullptr;
  QPushButton* B_No = nullptr;
  QPushButton* B_ShowDelFolders = nullptr;
  QPushButton* B_ShowDelFiles = nullptr;
  QLabel* L_Action = nullptr;
  QLabel* L_NumOfDelFolder = nullptr;
  QLabel* L_DelFolders = nullptr;
  QPlainTextEdit* M_ShowDel = nullptr;
  QPlainTextEdit* M_DelFolders = nullptr;
  QProgressBar* PB_Delete = nullptr;
  QLabel* P_PleaseWait = nullptr;
  QCheckBox* CB_DelEmptyFolder = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void ShowSummary();
  void MarkRemovedFolder(int row, int levels);

  TF_FileDeleteDlg& Confirm_;
  std::vector<TDeleteItem> Items_;
  TDeleteResult Result_;
  int Side_ = 1;
  bool ShowingFolders_ = false;
};
