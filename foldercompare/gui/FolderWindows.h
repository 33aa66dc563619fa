// The windows of the folder compare, made once for the main window: the
// folder-compare dialog with its "More Filters" window, the log viewer, the
// delete list with its confirmation, and the advanced copy with its replace
// question. Attach hands them to the host (the main window), which calls
// them from then on; they reach the host only through FolderWindowHost.
#pragma once

#include <memory>

#include "foldercompare/LogChannel.h"

class FolderWindowHost;
class CopyDialog;
class FolderCompareDialog;
class MoreFiltersWindow;
class FileDeleteDialog;
class FileReplaceDialog;
class DeleteListDialog;
class LogWindow;

class FolderWindows {
 public:
  // host may be null (no folder view to show the result in).
  explicit FolderWindows(FolderWindowHost* host);
  ~FolderWindows();

  // The host's folder-compare, log, delete and copy commands use these
  // windows from now on.
  void Attach(FolderWindowHost& host);
  // The copy dialog asks its replace questions here and shows its log here.
  void WireCopyDialog(CopyDialog& copy);

  // Whether the folder-compare dialog is open: while it waits or runs, seen
  // or not (a close must end that wait).
  bool CompareOpen() const;
  // Whether a folder compare is filling the view data.
  bool CompareRunning() const;
  // Stops a run and leaves the dialog idle; hides the dialog.
  void CancelCompare();
  void CloseCompare();
  // The dialog's count of differences, which the folder view keeps current
  // when files are copied or deleted.
  int DiffCount() const;
  void SetDiffCount(int count);
  // Shows log logNo (0 the compare log, 1 the copy log).
  void ShowLog(int logNo);
  // Tells the log viewer that another colour set is active.
  void ApplyColors();
  // Copies the log viewer's selection when the viewer is visible; false when
  // it is not.
  bool CopyFromLogView();

  LogChannels Logs;
  std::unique_ptr<MoreFiltersWindow> Filters;
  std::unique_ptr<LogWindow> LogView;
  std::unique_ptr<FileDeleteDialog> DeleteQuestionDialog;
  std::unique_ptr<DeleteListDialog> DeleteListWindow;
  std::unique_ptr<FileReplaceDialog> ReplaceQuestionDialog;
  std::unique_ptr<FolderCompareDialog> CompareDialog;
  std::unique_ptr<CopyDialog> Copy;

 private:
  FolderWindowHost* Attached_ = nullptr;
};
