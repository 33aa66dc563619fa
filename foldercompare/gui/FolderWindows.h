// The windows of the folder compare, made once for the main window: the
// folder-compare dialog with its "More Filters" window, the log viewer, the
// delete list with its confirmation, and the advanced copy with its replace
// question. Attach plugs them into the main window's commands.
#pragma once

#include <memory>

#include "foldercompare/LogChannel.h"

class TAdvCopy;
class TCmpFolder;
class TF_CmpSettingsExt;
class TF_FileDeleteDlg;
class TF_FileReplaceDlg;
class TF_Main;
class TF_ShowDel;
class TfLogView;

class TFolderWindows {
 public:
  // main may be null (no folder view to show the result in).
  explicit TFolderWindows(TF_Main* main);
  ~TFolderWindows();

  // The main window's folder-compare, log, delete and copy commands use
  // these windows from now on.
  void Attach(TF_Main& main);
  // The copy dialog asks its replace questions here and shows its log here.
  void WireCopyDialog(TAdvCopy& copy);

  TLogChannels Logs;
  std::unique_ptr<TF_CmpSettingsExt> Filters;
  std::unique_ptr<TfLogView> LogView;
  std::unique_ptr<TF_FileDeleteDlg> DeleteDlg;
  std::unique_ptr<TF_ShowDel> ShowDel;
  std::unique_ptr<TF_FileReplaceDlg> ReplaceDlg;
  std::unique_ptr<TCmpFolder> CmpFolder;
  std::unique_ptr<TAdvCopy> Copy;

 private:
  TF_Main* Attached_ = nullptr;
};
