#include "foldercompare/gui/FolderWindows.h"

#include "foldercompare/gui/ACopyDlg.h"
#include "foldercompare/gui/CmpFolderDlg.h"
#include "foldercompare/gui/CompFolderExt.h"
#include "foldercompare/gui/FileDeleteDlg.h"
#include "foldercompare/gui/FileReplaceDlg.h"
#include "foldercompare/gui/LogView.h"
#include "foldercompare/gui/ShowDel.h"
#include "foundation/Settings.h"
#include "mainwindow/gui/BrenumMain.h"

TFolderWindows::TFolderWindows(TF_Main* main)
    : Filters(std::make_unique<TF_CmpSettingsExt>(Settings)),
      LogView(std::make_unique<TfLogView>()),
      DeleteDlg(std::make_unique<TF_FileDeleteDlg>()),
      ShowDel(std::make_unique<TF_ShowDel>(*DeleteDlg)),
      ReplaceDlg(std::make_unique<TF_FileReplaceDlg>()),
      CmpFolder(std::make_unique<TCmpFolder>(main, Logs, Filters.get())),
      Copy(std::make_unique<TAdvCopy>(Logs)) {
  CmpFolder->OnShowLog = [this] { LogView->ShowLogFile(TLogChannels::FolderCompareLog); };
  WireCopyDialog(*Copy);
}

TFolderWindows::~TFolderWindows() {
  // The main window may outlive these windows: it must not reach the dialog.
  if (!Attached_) return;
  Attached_->FolderCompareOpen = nullptr;
  Attached_->FolderCompareRunning = nullptr;
  Attached_->CancelFolderCompare = nullptr;
  Attached_->CloseFolderCompare = nullptr;
  Attached_->FolderDiffCount = nullptr;
  Attached_->OnColorSetApplied = nullptr;
}

void TFolderWindows::Attach(TF_Main& main) {
  Attached_ = &main;
  main.OnCompareFolders = [this](int interactive, int historyIndex) {
    return CmpFolder->CompareFolders(interactive, historyIndex);
  };
  main.OpenFolderCompare = [&main](int mode, int recentIndex) {
    main.RunFolderCompare(mode, recentIndex);
  };
  // Open while it waits or runs, seen or not: a close must end that wait.
  main.FolderCompareOpen = [this] { return CmpFolder->isVisible() || CmpFolderState != cfsIdle; };
  main.FolderCompareRunning = [] { return CmpFolderState == cfsRunning; };
  main.CancelFolderCompare = [this] {
    CmpFolder->B_CancelClick();
    CmpFolderState = cfsIdle;
  };
  main.CloseFolderCompare = [this] { CmpFolder->hide(); };
  main.FolderDiffCount = &CmpFolder->DiffCount;
  main.OnShowLog = [this](int logNo) { LogView->ShowLogFile(logNo); };
  main.OnColorSetApplied = [this] { LogView->ApplyColors(); };
  main.CopyFromLogView = [this] {
    if (!LogView->isVisible()) return false;
    LogView->CopyToClipboard();
    return true;
  };
  main.DeleteList = ShowDel.get();
  ShowDel->OnUpdateAfterDelete = [&main](int row, int side) { main.UpdateAfterDelete(row, side); };
  main.CopyList = Copy.get();
  Copy->OnUpdateAfterCopy = [&main](int row, int side) { main.UpdateAfterCopy(row, side); };
}

void TFolderWindows::WireCopyDialog(TAdvCopy& copy) {
  copy.OnAskReplace = [this](int kind, const std::string& targetFolder,
                             const std::string& sourceFolder, const std::string& fileName) {
    return ReplaceDlg->Execute(targetFolder, sourceFolder, kind, fileName);
  };
  copy.OnShowLog = [this] { LogView->ShowLogFile(TLogChannels::CopyLog); };
}
