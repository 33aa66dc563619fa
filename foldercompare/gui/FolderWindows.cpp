#include "foldercompare/gui/FolderWindows.h"

#include "foldercompare/gui/ACopyDlg.h"
#include "foldercompare/gui/CmpFolderDlg.h"
#include "foldercompare/gui/CompFolderExt.h"
#include "foldercompare/gui/FileDeleteDlg.h"
#include "foldercompare/gui/FileReplaceDlg.h"
#include "foldercompare/gui/FolderWindowHost.h"
#include "foldercompare/gui/LogView.h"
#include "foldercompare/gui/ShowDel.h"
#include "foundation/Settings.h"

TFolderWindows::TFolderWindows(FolderWindowHost* host)
    : Filters(std::make_unique<TF_CmpSettingsExt>(Settings)),
      LogView(std::make_unique<TfLogView>()),
      DeleteDlg(std::make_unique<TF_FileDeleteDlg>()),
      ShowDel(std::make_unique<TF_ShowDel>(*DeleteDlg)),
      ReplaceDlg(std::make_unique<TF_FileReplaceDlg>()),
      CmpFolder(std::make_unique<TCmpFolder>(host, Logs, Filters.get())),
      Copy(std::make_unique<TAdvCopy>(Logs)) {
  CmpFolder->OnShowLog = [this] { LogView->ShowLogFile(TLogChannels::FolderCompareLog); };
  WireCopyDialog(*Copy);
}

TFolderWindows::~TFolderWindows() {
  // The host may outlive these windows: it must not reach them.
  if (Attached_) Attached_->UseFolderWindows(nullptr);
}

void TFolderWindows::Attach(FolderWindowHost& host) {
  Attached_ = &host;
  host.UseFolderWindows(this);
  ShowDel->OnUpdateAfterDelete = [&host](int row, int side) { host.RowDeleted(row, side); };
  Copy->OnUpdateAfterCopy = [&host](int row, int side) { host.RowCopied(row, side); };
}

void TFolderWindows::WireCopyDialog(TAdvCopy& copy) {
  copy.OnAskReplace = [this](int kind, const std::string& targetFolder,
                             const std::string& sourceFolder, const std::string& fileName) {
    return ReplaceDlg->Execute(targetFolder, sourceFolder, kind, fileName);
  };
  copy.OnShowLog = [this] { LogView->ShowLogFile(TLogChannels::CopyLog); };
}

bool TFolderWindows::CompareOpen() const {
  return CmpFolder->isVisible() || CmpFolderState != cfsIdle;
}

bool TFolderWindows::CompareRunning() const { return CmpFolderState == cfsRunning; }

void TFolderWindows::CancelCompare() {
  CmpFolder->B_CancelClick();
  CmpFolderState = cfsIdle;
}

void TFolderWindows::CloseCompare() { CmpFolder->hide(); }

int TFolderWindows::DiffCount() const { return CmpFolder->DiffCount; }

void TFolderWindows::SetDiffCount(int count) { CmpFolder->DiffCount = count; }

void TFolderWindows::ShowLog(int logNo) { LogView->ShowLogFile(logNo); }

void TFolderWindows::ApplyColors() { LogView->ApplyColors(); }

bool TFolderWindows::CopyFromLogView() {
  if (!LogView->isVisible()) return false;
  LogView->CopyToClipboard();
  return true;
}
