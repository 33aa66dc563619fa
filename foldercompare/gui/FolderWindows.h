// The windows of the folder compare, made once for the main window: the
// folder-compare dialog with its "More Filters" window, the log viewer, the
// delete list with its confirmation, and the advanced copy with its replace
// question. Attach hands them to the host (the main window), which calls
// them from then on; they reach the host only through FolderWindowHost.
#pragma once

#include <memory>

#include "foldercompare/LogChannel.h"

class FolderWindowHost;
class TAdvCopy;
class TCmpFolder;
class TF_CmpSettingsExt;
class TF_FileDeleteDlg;
class TF_FileReplaceDlg;
class TF_ShowDel;
class TfLogView;

class TFolderWindows {
 public:
  // host may be null (no folder view to show the result in).
  explicit TFolderWindows(FolderWindowHost* host);
  ~TFolderWindows();

  // The host's folder-compare, log, delete and copy commands use these
  // windows from now on.
  void Attach(FolderWindowHost& host);
  // The copy dialog asks its replace questions here and shows its log here.
  void WireCopyDialog(TAdvCopy& copy);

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

  TLogChannels Logs;
  std::unique_ptr<TF_CmpSettingsExt> Filters;
  std::unique_ptr<TfLogView> LogView;
  std::unique_ptr<TF_FileDeleteDlg> DeleteDlg;
  std::unique_ptr<TF_ShowDel> ShowDel;
  std::unique_ptr<TF_FileReplaceDlg> ReplaceDlg;
  std::unique_ptr<TCmpFolder> CmpFolder;
  std::unique_ptr<TAdvCopy> Copy;

 private:
  FolderWindowHost* Attached_ = nullptr;
};
