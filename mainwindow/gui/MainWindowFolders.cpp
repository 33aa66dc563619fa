// The main window's side of the folder compare: its menu items, opening the
// folder-compare dialog, the log viewer, and filling the delete list and the
// copy with the files selected in the folder view, and what the folder
// windows ask of the main window (FolderWindowHost). The windows attach
// themselves; the main window calls them directly.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <utility>

#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/CopyList.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

// A path as its folder (with the trailing "/") and its name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

void MainWindow::BuildFolderCompareMenus() {
  CompareFoldersAction = new QAction("Compare Folders ...", this);
  ViewFolderCompareLogAction = new QAction("View last Folder Compare Logfile ...", this);
  ViewCopyLogAction = new QAction("View last Copy Logfile ...", this);
  FileMenu->insertAction(ExitAction, CompareFoldersAction);
  FileMenu->insertSeparator(ExitAction);
  FileMenu->insertAction(ExitAction, ViewFolderCompareLogAction);
  FileMenu->insertAction(ExitAction, ViewCopyLogAction);
  FileMenu->insertSeparator(ExitAction);
  connect(CompareFoldersAction, &QAction::triggered, this, [this] { RunFolderCompare(1, -1); });
  connect(ViewFolderCompareLogAction, &QAction::triggered, this, [this] {
    if (FolderWindows_) FolderWindows_->ShowLog(0);
  });
  connect(ViewCopyLogAction, &QAction::triggered, this, [this] {
    if (FolderWindows_) FolderWindows_->ShowLog(1);
  });
}

void MainWindow::RunFolderCompare(int mode, int recentIndex) {
  if (!FolderWindows_ || Busy) return;
  SetCompareToMode(2);
  // The compare replaces the panes: their edits are saved or dropped first.
  if (!AskSaveModified()) return;
  // Ctrl+C belongs to the dialog's edits while it is open.
  const QKeySequence copyKey = CopyAction->shortcut();
  CopyAction->setShortcut({});
  DisableUI(false);
  FolderWindows_->CompareDialog->CompareFolders(mode, recentIndex);
  BuildRecentFoldersMenu();
  EnableUI();
  CopyAction->setShortcut(copyKey);
  UpdateUIState();
  RestoreFocus();
}

QWidget& MainWindow::HostWidget() { return *this; }

void MainWindow::UseFolderWindows(FolderWindows* windows) {
  FolderWindows_ = windows;
  DeleteList = windows ? windows->DeleteListWindow.get() : nullptr;
  CopyList = windows ? windows->Copy.get() : nullptr;
}

void MainWindow::ClearFolderView() {
  if (FileViewMode) ToggleViewMode();
  FolderResultShown = false;
  ResetView();
}

void MainWindow::ShowFolderView(int diffCount) {
  FolderResultShown = true;
  SetDisplayMode(DisplayMode::Folder);
  // Switching to the folder view starts from no count: the run's goes in after.
  Session_->DiffCount = diffCount;
}

void MainWindow::FinishFolderView(bool selectFirstDifference) {
  if (selectFirstDifference) GoToNextDifference(false);
  RefreshAll();
}

void MainWindow::RestoreCaption() { UpdateWindowCaption(); }

void MainWindow::RowDeleted(int row, int side) { UpdateAfterDelete(row, side); }

void MainWindow::RowCopied(int row, int sourceSide, bool contentCopied) {
  UpdateAfterCopy(row, sourceSide, contentCopied);
}

bool MainWindow::FolderCompareRunning() const {
  return FolderWindows_ && FolderWindows_->CompareRunning();
}

void MainWindow::DeleteWithList() {
  const int side = GetActiveSide();
  DisableUI(false);
  DeleteList->Init(pos() + QPoint(40, 80), side, CountSelected(false));
  // A selected folder selects what lies below it; its rows come after it
  // and are visited later in the same pass.
  for (int row = 0; row < FolderRowCount; ++row) {
    if (!IsRowSelected(side, row)) continue;
    if (GetRowFolderState(row) != fsNotFolder) {
      SelectFolderContents(side, row);
      SetRowSelected(side, row, false);
      UpdateScrollRange();
      continue;
    }
    if (GetRowStatus(side, row) == esOK) DeleteList->AddItem(row, RowPath(side, row));
  }
  RefreshSelection(false);
  DeleteList->Execute(side);
  UpdateScrollRange();
  EnableUI();
  RefreshAll();
}

void MainWindow::CopySelectedFiles() {
  if (!CopyList) return;
  const int source = ActiveSideFolder;
  const int target = OtherSide(source);
  SetCompareToMode(2);
  DisableUI(false);
  CopyList->ClearCopyList(source);
  CopyList->SetTargetRoots(SideTreeRoots(target));
  int items = 0;
  // A selected folder selects what lies below it; its rows come after it
  // and are visited later in the same pass.
  for (int row = 0; row < FolderRowCount; ++row) {
    if (!IsRowSelected(source, row)) continue;
    if (GetRowFolderState(row) != fsNotFolder) {
      SelectFolderContents(source, row);
      UpdateScrollRange();
      continue;
    }
    // Nothing to copy from a missing file or a row renamed in the
    // properties dialog, and never a file onto itself.
    const std::string from = RowPath(source, row);
    const std::string to = RowPath(target, row);
    if (GetRowStatus(source, row) != esOK || GetRowMark(row) == 4 ||
        GetEntryName(target, row).empty() || to == from) {
      SetRowSelected(source, row, false);
      continue;
    }
    const int entry = RowToEntry(row);
    const ViewEntry* dest = Entries[target][entry];
    const auto [fromFolder, fromName] = SplitPath(from);
    const auto [toFolder, toName] = SplitPath(to);
    CopyList->AddCopyItem(fromFolder, fromName, toFolder, toName, row, Entries[source][entry]->Size,
                          dest->Status == esOK ? dest->Size : -1);
    ++items;
  }
  RefreshSelection(false);
  if (items > 0) CopyList->RunCopy(pos() + QPoint(40, 80));
  EnableUI();
  RefreshAll();
}
