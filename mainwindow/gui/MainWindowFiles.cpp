// The main window's commands on the file or folder under the cursor: compare
// a folder row's pair, Compare-To, the external editor, locating a file in
// the file manager, the folder tree commands and "Treat file as".
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/shared/SharedHelpers.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/EntryDiffState.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// Cuts at the last '/' and keeps the slash on the folder. For example, "/a/b/c.txt" becomes folder
// "/a/b/" and name "c.txt". A path with no '/' gives an empty folder and the whole path as the
// name.
void SplitInto(FilePairSession& session, int side, const std::string& path) {
  const auto cut = path.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  session.SetSideFile(side, folder, path.substr(folder.size()));
}

// A row counts as a file only when it lies inside the folder rows, has no folder state, and its
// left-side status is not esInfo.
bool IsFileRow(int row) {
  return row >= 0 && row < FolderRowCount && GetRowFolderState(row) == fsNotFolder &&
         GetRowStatus(1, row) != esInfo;
}

}  // namespace

void MainWindow::BuildFolderMenus() {
  FileContextMenu->addSeparator();
  QAction* compare = FileContextMenu->addAction("Compare files");
  connect(compare, &QAction::triggered, this, [this] { CompareRowFiles(); });
  QAction* compareTo = FileContextMenu->addAction("Compare To ...");
  connect(compareTo, &QAction::triggered, this, [this] { SetCompareToMode(0); });
  QAction* editor = FileContextMenu->addAction("Open in external Editor");
  connect(editor, &QAction::triggered, this, [this] { OpenInExternalEditor(true); });
  QAction* explore = FileContextMenu->addAction("Locate in file manager");
  connect(explore, &QAction::triggered, this, [this] {
    // Passes 1 for a file row and 0 otherwise. ShowInFileManager then opens a file row's
    // containing folder, or opens a folder row itself.
    ShowInFileManager(GetRowFolderState(CurrentRowFolder) == fsNotFolder ? 1 : 0);
  });
  QAction* properties = FileContextMenu->addAction("Properties ...");
  connect(properties, &QAction::triggered, this, [this] {
    // Any pending Compare-To pick is dropped before the properties dialog opens.
    SetCompareToMode(2);
    ShowProperties(ActiveSideFolder, CurrentRowFolder);
  });
  FileContextMenu->addSeparator();
  OpenAllFoldersAction = FileContextMenu->addAction("Open all folders");
  connect(OpenAllFoldersAction, &QAction::triggered, this, [this] { OpenAllFolders(); });
  QAction* openSub = FileContextMenu->addAction("Open this folder and its subfolders");
  connect(openSub, &QAction::triggered, this, [this] { OpenAllSubfolders(); });
  CloseAllFoldersAction = FileContextMenu->addAction("Close all folders");
  connect(CloseAllFoldersAction, &QAction::triggered, this, [this] { CloseAllFolders(); });
  QAction* closeSub = FileContextMenu->addAction("Close this folder and its subfolders");
  connect(closeSub, &QAction::triggered, this, [this] { CloseAllSubfolders(); });
  QAction* selFiles = FileContextMenu->addAction("Select all files in this folder");
  connect(selFiles, &QAction::triggered, this, [this] { SelectAllFilesInFolder(); });
  QAction* selAll = FileContextMenu->addAction("Select all in this folder and its subfolders");
  connect(selAll, &QAction::triggered, this, [this] { SelectAllInFolderAndSubfolders(); });
  // One popup serves file and folder rows; the items follow the row's kind
  // and act on one item: they need exactly one file (or folder) selected.
  connect(FileContextMenu, &QMenu::aboutToShow, this, [=, this] {
    HideHoverText();
    const int row = CurrentRowFolder;
    const int files = CountSelected(true);
    // The folder count is the number of selected folders and files together, minus the files.
    const int folders = CountSelected(false) - files;
    const bool file = IsFileRow(row) && files == 1;
    // A row that is neither a file row nor a folder, such as an esInfo row, leaves every item
    // below disabled.
    const bool folder = row >= 0 && row < FolderRowCount && !IsFileRow(row) &&
                        GetRowFolderState(row) != fsNotFolder && folders == 1;
    compare->setEnabled(file);
    compareTo->setEnabled(file);
    // The editor item also needs an external editor set in the settings.
    editor->setEnabled(file && !Settings.ExternalEditor.empty());
    explore->setEnabled(file || folder);
    properties->setEnabled(file || folder);
    // Opening or closing a subtree needs TreeMode. The two "all folders" items follow
    // Settings.FolderTreeView instead, through UpdateFolderTreeItems.
    openSub->setEnabled(folder && TreeMode);
    closeSub->setEnabled(folder && TreeMode);
    selFiles->setEnabled(folder);
    selAll->setEnabled(folder);
    UpdateFolderTreeItems();
  });

  LineMenu->addSeparator();
  QAction* lineEditor = LineMenu->addAction("Open in external Editor");
  connect(lineEditor, &QAction::triggered, this, [this] { OpenInExternalEditor(false); });
  QAction* lineExplore = LineMenu->addAction("Locate in file manager");
  connect(lineExplore, &QAction::triggered, this, [this] { ShowInFileManager(2); });
  connect(LineMenu->addAction("Properties ..."), &QAction::triggered, this,
          [this] { ShowProperties(ActiveSideFile, -1); });
  TreatAsMenu = LineMenu->addMenu("Treat file as");
  // Each entry's index is the code given to TreatFileAs, which casts it to FileKind. Code 1 is the
  // one TreatFileAs treats as binary, so the order here must match.
  const char* kinds[] = {"Autodetect", "BINARY file",          "ANSI file",  "UTF-8 file with BOM",
                         "UTF-8 file", "UTF-16 file with BOM", "UTF-16 file"};
  for (int code = 0; code <= 6; ++code) {
    QAction* item = TreatAsMenu->addAction(kinds[code]);
    // The code is captured by value, so each item keeps its own code.
    connect(item, &QAction::triggered, this, [this, code] { TreatFileAs(code); });
  }
  connect(LineMenu, &QMenu::aboutToShow, this, [this, lineEditor] {
    HideHoverText();
    lineEditor->setEnabled(!Settings.ExternalEditor.empty());
  });
  // A rebuilt folder row map tells whether the tree is on.
  ViewDataHooks.EnableFolderTreeItems = [this](bool) { UpdateFolderTreeItems(); };
}

void MainWindow::CompareRowFiles() {
  const int row = CurrentRowFolder;
  if (Busy || !FolderView || !IsFileRow(row)) return;
  SplitInto(Session(), 1, RowPath(1, row));
  SplitInto(Session(), 2, RowPath(2, row));
  CompareFilePair(true);
}

// Action 0 starts Compare-To mode, or moves its mark if the mode is already on. Action 1 ends the
// mode and compares the mark with the current row. Any other action only ends the mode.
void MainWindow::SetCompareToMode(int action) {
  const bool was = CompareToMode;
  if (action == 0) {
    // The cursor is saved only on entry, so a second mark does not overwrite the saved shape with
    // the hand cursor.
    if (!CompareToMode) {
      CompareToMode = true;
      SavedCursor = cursor().shape();
      setCursor(Qt::PointingHandCursor);
    }
    CompareToOffset = RowToEntry(CurrentRowFolder);
    CompareToSide = ActiveSideFolder;
  } else if (CompareToMode) {
    CompareToMode = false;
    setCursor(SavedCursor);
    if (action == 1) {
      const int entry = RowToEntry(CurrentRowFolder);
      const int other = OtherSide(CompareToSide);
      // The marked entry and the current entry may be on the same side. Both must exist and not be
      // fillers; otherwise the mode ends without a compare.
      const ViewEntry* first =
          CompareToOffset >= 0 ? Entries[CompareToSide][CompareToOffset] : nullptr;
      const ViewEntry* second = entry >= 0 ? Entries[ActiveSideFolder][entry] : nullptr;
      if (first && !first->Filler && second && !second->Filler) {
        // The marked name goes to the marked side and the current one to the opposite side. For
        // example, marking left entry 5 and then picking entry 8 on the right loads RootFolder[1]
        // with entry 5's name against RootFolder[2] with entry 8's name.
        SplitInto(Session(), CompareToSide,
                  AppendPathName(RootFolder[CompareToSide], DecodeEntryName(first->Text)));
        SplitInto(Session(), other,
                  AppendPathName(RootFolder[ActiveSideFolder], DecodeEntryName(second->Text)));
        CompareFilePair(true);
      }
    }
  }
  // The status bar is refreshed when the mode turns on or off, and on every new mark.
  if (was != CompareToMode || action == 0) UpdateStatusBar();
}

// When folderRow is true, the file comes from the active side of the current folder row. Otherwise
// it is the file loaded on the active side of the file view. Nothing happens without a path.
void MainWindow::OpenInExternalEditor(bool folderRow) {
  std::string path;
  if (folderRow) {
    if (!IsFileRow(CurrentRowFolder)) return;
    path = RowPath(ActiveSideFolder, CurrentRowFolder);
  } else {
    if (FileName[ActiveSideFile].empty()) return;
    path = GetSidePathName(ActiveSideFile);
  }
  std::string error;
  // The path is quoted as one parameter. A start failure is shown as a warning box.
  if (!StartExternalProgram(QuotedParameter(path), error))
    MessageBox(error, QMessageBox::Ok, QMessageBox::Warning);
}

// Kind 0 is a folder row that must be a directory, kind 1 a folder row that must be a file, and
// kind 2 the file open on the active file side. The return is false when there is no path or the
// item on disk has the wrong type.
bool MainWindow::ShowInFileManager(int kind) {
  SetCompareToMode(2);
  std::string path;
  if (kind == 2) {
    if (FileName[ActiveSideFile].empty()) return false;
    path = GetSidePathName(ActiveSideFile);
  } else {
    if (CurrentRowFolder < 0 || CurrentRowFolder >= FolderRowCount) return false;
    path = RowPath(ActiveSideFolder, CurrentRowFolder);
  }
  const QFileInfo info(QString::fromStdString(path));
  // A file is shown in its folder; a folder is opened itself.
  QString open;
  // For example, kind 1 with "/x/y/f.txt" opens "/x/y", and kind 0 with directory "/x/y" opens
  // "/x/y". Kind 0 given a file leaves open empty, so the call returns false.
  if (kind == 0 ? info.isDir() : info.isFile()) open = kind == 0 ? info.filePath() : info.path();
  if (open.isEmpty()) return false;
  // A handler set in OpenInFileManager takes precedence over the desktop default.
  if (OpenInFileManager) return OpenInFileManager(open.toStdString());
  return QDesktopServices::openUrl(QUrl::fromLocalFile(open));
}

void MainWindow::OpenAllFolders() {
  ClearSelection(3);
  ExpandAllFolders();
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void MainWindow::OpenAllSubfolders() {
  if (CurrentRowFolder < 0 || CurrentRowFolder >= FolderRowCount) return;
  ExpandFolderTree(CurrentRowFolder);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void MainWindow::CloseAllFolders() {
  ClearSelection(3);
  CollapseAllFolders();
  // Collapsing removes rows, so a current row that now lies past the end is dropped to -1.
  if (CurrentRowFolder >= FolderRowCount) CurrentRowFolder = -1;
  RefreshAll();
  UpdateUIState();
}

void MainWindow::CloseAllSubfolders() {
  if (CurrentRowFolder < 0 || CurrentRowFolder >= FolderRowCount) return;
  CollapseFolderTree(CurrentRowFolder);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void MainWindow::SelectAllFilesInFolder() {
  const int row = CurrentRowFolder;
  if (row < 0 || row >= FolderRowCount || GetRowFolderState(row) == fsNotFolder) return;
  // A collapsed folder is opened first so that its children have rows to select.
  if (GetRowFolderState(row) == fsCollapsed) ToggleFolder(row);
  const int side = ActiveSideFolder;
  const int level = GetRowLevel(row);
  // The loop stops at the first row no deeper than the folder. Only files exactly one level down
  // are selected. For example, under a level-2 folder, level-3 files are selected and level-4 rows
  // of an open subfolder are skipped.
  for (int r = row + 1; r < FolderRowCount && GetRowLevel(r) > level; ++r)
    if (GetRowLevel(r) == level + 1 && GetRowFolderState(r) == fsNotFolder)
      SetFolderRowSelected(side, r, true);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void MainWindow::SelectAllInFolderAndSubfolders() {
  const int row = CurrentRowFolder;
  if (row < 0 || row >= FolderRowCount) return;
  SelectFolderContents(ActiveSideFolder, row);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void MainWindow::UpdateFolderTreeItems() {
  if (OpenAllFoldersAction) OpenAllFoldersAction->setEnabled(Settings.FolderTreeView);
  if (CloseAllFoldersAction) CloseAllFoldersAction->setEnabled(Settings.FolderTreeView);
}

void MainWindow::TreatFileAs(int code) {
  const int side = ActiveSideFile;
  // Codes outside 0 to 6 are ignored. The reload also stops if the user cancels the save question.
  if (Busy || FolderView || FileName[side].empty() || code < 0 || code > 6) return;
  if (!AskSaveModified()) return;
  const bool hexWas = Session_->HexMode;
  Busy = true;
  FileType[side] = static_cast<FileKind>(code);
  FreeLineMarkup();
  ClearPane(side, false);
  Session_->CurrentRowFile = -1;
  // The visible rows are kept across the reload and restored once both sides are loaded and
  // compared.
  const ViewRows kept = KeepViewRows();
  FilePairSession& s = Session();
  // Only Autodetect (code 0) leaves the kind open to detection.
  s.KindChosen[side] = code != 0;
  s.HexMode = false;
  s.AbortRequested = false;
  StopRequested = false;  // an earlier Esc must not stop this reading
  s.RefreshSideFileInfo(side);
  s.LoadSide(side, 0);
  const int other = OtherSide(side);
  // The other side's filler lines are removed before it is compared anew.
  RemoveFillerLines(other);
  if (!FileName[other].empty()) {
    // Compared as hex lines exactly when both sides are taken as binary.
    const bool bothBinary = FileType[1] == 1 && FileType[2] == 1 && Settings.BinaryAutoHexView;
    if (bothBinary && s.UseEnhancedBinaryCompare(false, false)) {
      // The same compare as loading the pair gives it: byte by byte.
      s.CompareSidesAsBytes();
    } else {
      // When the hex pairing changes, the other side is cleared and reloaded, so both sides are
      // read in the same form. HexPair is set again after the load, so it always ends as
      // bothBinary.
      if (HexPair != bothBinary) {
        HexPair = bothBinary;
        ClearPane(other, false);
        s.LoadSide(other, 0);
        HexPair = bothBinary;
      }
      s.RunCompareOrReload(false);
    }
  }
  RestoreViewRows(kept);
  // The stop flag is cleared again after the reading, so a stop during it does not carry over.
  StopRequested = false;
  Busy = false;
  // Only this reading takes the side as its chosen kind: the hex view stays as
  // the user set it.
  s.HexMode = hexWas;
  RowMapDirty = true;
  // The display mode follows the pairing that the compare settled on.
  SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
  RefreshAll();
  ShowStatus("");
}
