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

#include "foldercompare/gui/ACopyDlg.h"
#include "foldercompare/gui/CmpFolderDlg.h"
#include "foldercompare/gui/CopyList.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foldercompare/gui/ShowDel.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/FCDataText.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/BrenumMain.h"

namespace {

// A path as its folder (with the trailing "/") and its name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

void TF_Main::BuildFolderCompareMenus() {
  CompFolder1 = new QAction("Compare Folders ...", this);
  ViewlastFCLog = new QAction("View last Folder Compare Logfile ...", this);
  ViewlastCopyLog = new QAction("View last Copy Logfile ...", this);
  File1->insertAction(Exit1, CompFolder1);
  File1->insertSeparator(Exit1);
  File1->insertAction(Exit1, ViewlastFCLog);
  File1->insertAction(Exit1, ViewlastCopyLog);
  File1->insertSeparator(Exit1);
  connect(CompFolder1, &QAction::triggered, this, [this] { RunFolderCompare(1, -1); });
  connect(ViewlastFCLog, &QAction::triggered, this, [this] {
    if (FolderWindows_) FolderWindows_->ShowLog(0);
  });
  connect(ViewlastCopyLog, &QAction::triggered, this, [this] {
    if (FolderWindows_) FolderWindows_->ShowLog(1);
  });
}

void TF_Main::RunFolderCompare(int mode, int recentIndex) {
  if (!FolderWindows_ || Busy) return;
  SetCompareToMode(2);
  // The compare replaces the panes: their edits are saved or dropped first.
  if (!AskSaveModified()) return;
  // Ctrl+C belongs to the dialog's edits while it is open.
  const QKeySequence copyKey = Copy1->shortcut();
  Copy1->setShortcut({});
  DisableUI(false);
  FolderWindows_->CmpFolder->CompareFolders(mode, recentIndex);
  BuildRecentFoldersMenu();
  EnableUI();
  Copy1->setShortcut(copyKey);
  UpdateUIState();
  RestoreFocus();
}

QWidget& TF_Main::HostWidget() { return *this; }

void TF_Main::UseFolderWindows(TFolderWindows* windows) {
  FolderWindows_ = windows;
  DeleteList = windows ? windows->ShowDel.get() : nullptr;
  CopyList = windows ? windows->Copy.get() : nullptr;
}

void TF_Main::ClearFolderView() {
  if (FileViewMode) BB_VIEWMODEClick();
  ResetView();
}

void TF_Main::ShowFolderView(int diffCount) {
  SetDisplayMode(DisplayMode::Folder);
  // Switching to the folder view starts from no count: the run's goes in after.
  DiffCount = diffCount;
}

void TF_Main::FinishFolderView(bool selectFirstDifference) {
  if (selectFirstDifference) BB_DIFNEXTClick(false);
  RefreshAll();
}

void TF_Main::RestoreCaption() { UpdateWindowCaption(); }

void TF_Main::RowDeleted(int row, int side) { UpdateAfterDelete(row, side); }

void TF_Main::RowCopied(int row, int sourceSide) { UpdateAfterCopy(row, sourceSide); }

bool TF_Main::FolderCompareRunning() const {
  return FolderWindows_ && FolderWindows_->CompareRunning();
}

void TF_Main::DeleteWithList() {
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

void TF_Main::CopySelectedFiles() {
  if (!CopyList) return;
  const int source = ActiveSideFolder;
  const int target = OtherSide(source);
  SetCompareToMode(2);
  DisableUI(false);
  CopyList->ClearCopyList(source);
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
    const TViewEntry* dest = Entries[target][entry];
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
