/*
 * Builds the folder-compare windows once, each owned through a unique_ptr and destroyed with this
 * object. The constructor parents the question dialogs to the windows that ask them and wires the
 * log buttons to the shared log viewer. Attach then registers this object with the host and routes
 * delete and copy row updates to it, while the destructor detaches it. The remaining methods let
 * the host query and steer the compare dialog and the log viewer.
 */
#include "foldercompare/gui/FolderWindows.h"

#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FileDeleteDialog.h"
#include "foldercompare/gui/FileReplaceDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindowHost.h"
#include "foldercompare/gui/LogWindow.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"

namespace {

// A null host gives null parents, so the windows open without an owner.
QWidget* HostWindow(FolderWindowHost* host) { return host ? &host->HostWidget() : nullptr; }

// A dialog stays in front of the window it was opened from.
void OpenFrom(QWidget& dialog, QWidget& owner) { dialog.setParent(&owner, dialog.windowFlags()); }

}  // namespace

// Members are built in their declaration order in the header. The delete list needs the delete
// question built before it, and the compare dialog needs Logs and Filters, so reordering those
// fields would hand over unbuilt objects.
FolderWindows::FolderWindows(FolderWindowHost* host)
    : Filters(std::make_unique<MoreFiltersWindow>(Settings)),
      LogView(std::make_unique<LogWindow>()),
      DeleteQuestionDialog(std::make_unique<FileDeleteDialog>()),
      DeleteListWindow(std::make_unique<DeleteListDialog>(*DeleteQuestionDialog, HostWindow(host))),
      ReplaceQuestionDialog(std::make_unique<FileReplaceDialog>()),
      CompareDialog(
          std::make_unique<FolderCompareDialog>(host, Logs, Filters.get(), HostWindow(host))),
      Copy(std::make_unique<CopyDialog>(Logs, HostWindow(host))) {
  // Each question dialog keeps its own window flags but takes the window that asks it as owner.
  OpenFrom(*DeleteQuestionDialog, *DeleteListWindow);
  OpenFrom(*ReplaceQuestionDialog, *Copy);
  // The compare log is brought up in front of the compare dialog, not the host.
  CompareDialog->OnShowLog = [this] {
    KeepInFrontOf(LogView.get(), CompareDialog.get());
    LogView->ShowLogFile(LogChannels::FolderCompareLog);
  };
  WireCopyDialog(*Copy);
}

FolderWindows::~FolderWindows() {
  // The host may outlive these windows: it must not reach them.
  if (Attached_) Attached_->UseFolderWindows(nullptr);
  // Each question goes before the window it belongs to.
  DeleteQuestionDialog.reset();
  ReplaceQuestionDialog.reset();
}

// The callbacks capture host by reference, so host must outlive these windows' delete and copy
// callbacks.
void FolderWindows::Attach(FolderWindowHost& host) {
  Attached_ = &host;
  host.UseFolderWindows(this);
  DeleteListWindow->OnUpdateAfterDelete = [&host](int row, int side) {
    host.RowDeleted(row, side);
  };
  Copy->OnUpdateAfterCopy = [&host](int row, int side, bool contentCopied) {
    host.RowCopied(row, side, contentCopied);
  };
}

void FolderWindows::WireCopyDialog(CopyDialog& copy) {
  // The callback's argument order differs from Execute's: the kind moves from first to third. The
  // dialog's answer is returned to the copy.
  copy.OnAskReplace = [this](int kind, const std::string& targetFolder,
                             const std::string& sourceFolder, const std::string& fileName) {
    return ReplaceQuestionDialog->Execute(targetFolder, sourceFolder, kind, fileName);
  };
  // Captures copy by reference, so the copy dialog must outlive its log callback.
  copy.OnShowLog = [this, &copy] {
    KeepInFrontOf(LogView.get(), &copy);
    LogView->ShowLogFile(LogChannels::CopyLog);
  };
}

// True also while the dialog is hidden but its state is not idle.
bool FolderWindows::CompareOpen() const {
  return CompareDialog->isVisible() || FolderCompareState != cfsIdle;
}

bool FolderWindows::CompareRunning() const { return FolderCompareState == cfsRunning; }

void FolderWindows::CancelCompare() {
  // The state is set to idle after the dialog's cancel, whatever the cancel left it at.
  CompareDialog->CancelClicked();
  FolderCompareState = cfsIdle;
}

void FolderWindows::CloseCompare() { CompareDialog->hide(); }

int FolderWindows::DiffCount() const { return CompareDialog->DiffCount; }

void FolderWindows::SetDiffCount(int count) { CompareDialog->DiffCount = count; }

void FolderWindows::ShowLog(int logNo) {
  // Without an attached host the log is shown without being kept in front of any window.
  if (Attached_) KeepInFrontOf(LogView.get(), &Attached_->HostWidget());
  LogView->ShowLogFile(logNo);
}

void FolderWindows::ApplyColors() { LogView->ApplyColors(); }

bool FolderWindows::CopyFromLogView() {
  if (!LogView->isVisible()) return false;
  LogView->CopyToClipboard();
  return true;
}
