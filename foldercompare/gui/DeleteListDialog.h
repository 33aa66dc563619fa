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
class FileDeleteDialog;

// The delete list window as the main window fills it: Init, one AddItem per
// selected file, Execute (it asks, deletes and calls UpdateAfterDelete).
class IDeleteList {
 public:
  virtual ~IDeleteList() = default;
  virtual void Init(const QPoint& position, int side, int count) = 0;
  virtual void AddItem(int row, const std::string& path) = 0;
  virtual void Execute(int side) = 0;
};

class DeleteListDialog : public QDialog, public IDeleteList {
  Q_OBJECT

 public:
  explicit DeleteListDialog(FileDeleteDialog& confirm, QWidget* parent = nullptr);

  // 0 idle or closed, 1 waiting for the decision, 2 deleting, 3 cancel
  // requested during deletion, 4 finished and waiting for Close.
  int State = 0;

  void Init(const QPoint& position, int side, int count) override;
  void AddItem(int row, const std::string& path) override;
  // Asks and waits until the window is done.
  void Execute(int side) override;

  // The deletion run: toTrash for "Move to Trashcan", else finally.
  void ConfirmDelete(bool toTrash);
  void DeclineDelete();
  void ToggleEmptyFolderList();
  // Esc: as Cancel (Close after the run).
  void reject() override;

  // The main window updates a row (-1: everything).
  std::function<void(int row, int side)> OnUpdateAfterDelete;
  // Folders are removed only below this folder (the side's compare root).
  std::vector<std::string> StopRoots;
  // The warning when a deletion failed (a message box unless replaced).
  std::function<void(const std::string& text)> ShowWarning;
  const DeleteResult& Result() const { return Result_; }
  const std::vector<DeleteItem>& Items() const { return Items_; }

  QPushButton* AnswerYesButton = nullptr;
  QPushButton* ToTrashButton = nullptr;
  QPushButton* AnswerNoButton = nullptr;
  QPushButton* ShowFoldersButton = nullptr;
  QPushButton* ShowFilesButton = nullptr;
  QLabel* ActionLabel = nullptr;
  QLabel* EmptyFolderCountLabel = nullptr;
  QLabel* EmptyFoldersTitle = nullptr;
  QPlainTextEdit* FileListText = nullptr;
  QPlainTextEdit* EmptyFolderListText = nullptr;
  QProgressBar* DeleteProgress = nullptr;
  QLabel* PleaseWaitLabel = nullptr;
  QCheckBox* DeleteEmptyFoldersCheck = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void ShowSummary();
  void MarkRemovedFolder(int row, int levels);

  FileDeleteDialog& Confirm_;
  std::vector<DeleteItem> Items_;
  DeleteResult Result_;
  int Side_ = 1;
  bool ShowingFolders_ = false;
};
