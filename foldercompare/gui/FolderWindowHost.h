// What the folder windows ask of the window that shows the folder view (the
// main window): show a run's result, take back the rows a copy or a delete
// changed, and know the folder windows it calls. The folder windows see no
// more of the main window than this.
#pragma once

class QWidget;
class FolderWindows;

class FolderWindowHost {
 public:
  virtual ~FolderWindowHost() = default;

  // The host's window: owner of the shared windows, its caption.
  virtual QWidget& HostWidget() = 0;
  // The host calls these windows from now on (null: they are gone).
  virtual void UseFolderWindows(FolderWindows* windows) = 0;
  // Before a run fills the view data: the folder view, emptied.
  virtual void ClearFolderView() = 0;
  // After a run: the folder view with the run's count of differences; then,
  // once the dialog has expanded the folders it wants open, the first
  // difference selected when asked and everything painted anew.
  virtual void ShowFolderView(int diffCount) = 0;
  virtual void FinishFolderView(bool selectFirstDifference) = 0;
  // The caption the host shows when no folder pair list names itself in it.
  virtual void RestoreCaption() = 0;
  // A delete or a copy changed a row of the folder view (-1: everything).
  virtual void RowDeleted(int row, int side) = 0;
  // contentCopied: false after a copy of dates and attributes only.
  virtual void RowCopied(int row, int sourceSide, bool contentCopied) = 0;
};
