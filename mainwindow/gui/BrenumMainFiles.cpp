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

#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/TarvikUtils.h"
#include "foundation/ffFileInfo.h"
#include "mainwindow/EntryDiffState.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// Splits at the last '/', and the folder keeps that slash: "/a/b/c.txt" gives "/a/b/" and "c.txt".
// A path without '/' gives an empty folder and the whole path as the name.
void SplitInto(TFilePairSession& session, int side, const std::string& path) {
  const auto cut = path.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  session.SetSideFile(side, folder, path.substr(folder.size()));
}

// A row counts as a file when it is in range, is not a folder, and its left-side status is not
// esInfo.
bool IsFileRow(int row) {
  return row >= 0 && row < FolderRowCount && GetRowFolderState(row) == fsNotFolder &&
         GetRowStatus(1, row) != esInfo;
}

}  // namespace

// Adds the file and folder commands to the folder popup pmFile and the file commands to the line
// popup pmLine.
void TF_Main::BuildFolderMenus() {
  pmFile->addSeparator();
  QAction* compare = pmFile->addAction("Compare files");
  connect(compare, &QAction::triggered, this, [this] { pmCompareFilesClick(); });
  QAction* compareTo = pmFile->addAction("Compare To ...");
  connect(compareTo, &QAction::triggered, this, [this] { SetCompareToMode(0); });
  QAction* editor = pmFile->addAction("Open in external Editor");
  connect(editor, &QAction::triggered, this, [this] { pmOpeninexternalEditorClick(true); });
  QAction* explore = pmFile->addAction("Locate in file manager");
  connect(explore, &QAction::triggered, this,
          [this] { pmExploreClick(GetRowFolderState(CurrentRowFolder) == fsNotFolder ? 1 : 0); });
  QAction* properties = pmFile->addAction("Properties ...");
  connect(properties, &QAction::triggered, this, [this] {
    SetCompareToMode(2);
    ShowProperties(ActiveSideFolder, CurrentRowFolder);
  });
  pmFile->addSeparator();
  pmOpenAllFolders1 = pmFile->addAction("Open all folders");
  connect(pmOpenAllFolders1, &QAction::triggered, this, [this] { pmOpenAllFoldersClick(); });
  QAction* openSub = pmFile->addAction("Open this folder and its subfolders");
  connect(openSub, &QAction::triggered, this, [this] { pmOpenAllSubFoldersClick(); });
  pmCloseAllFolders1 = pmFile->addAction("Close all folders");
  connect(pmCloseAllFolders1, &QAction::triggered, this, [this] { pmCloseAllFoldersClick(); });
  QAction* closeSub = pmFile->addAction("Close this folder and its subfolders");
  connect(closeSub, &QAction::triggered, this, [this] { pmCloseAllSubFoldersClick(); });
  QAction* selFiles = pmFile->addAction("Select all files in this folder");
  connect(selFiles, &QAction::triggered, this, [this] { Selectallfilesinthisfolder1Click(); });
  QAction* selAll = pmFile->addAction("Select all in this folder and its subfolders");
  connect(selAll, &QAction::triggered, this, [this] { pmSelectAllInFolderAndSubfolders1Click(); });
  // One popup serves file and folder rows; the items follow the row's kind
  // and act on one item: they need exactly one file (or folder) selected.
  connect(pmFile, &QMenu::aboutToShow, this, [=, this] {
    HideHoverText();
    const int row = CurrentRowFolder;
    const int files = CountSelected(true);
    const int folders = CountSelected(false) - files;
    const bool file = IsFileRow(row) && files == 1;
    const bool folder = row >= 0 && row < FolderRowCount && !IsFileRow(row) &&
                        GetRowFolderState(row) != fsNotFolder && folders == 1;
    compare->setEnabled(file);
    compareTo->setEnabled(file);
    editor->setEnabled(file && !Settings.GSExtEditor.empty());
    explore->setEnabled(file || folder);
    properties->setEnabled(file || folder);
    openSub->setEnabled(folder && TreeMode);
    closeSub->setEnabled(folder && TreeMode);
    selFiles->setEnabled(folder);
    selAll->setEnabled(folder);
    // The tree items are re-enabled from FCTreeView each time the popup opens.
    UpdateFolderTreeItems();
  });

  pmLine->addSeparator();
  QAction* lineEditor = pmLine->addAction("Open in external Editor");
  connect(lineEditor, &QAction::triggered, this, [this] { pmOpeninexternalEditorClick(false); });
  QAction* lineExplore = pmLine->addAction("Locate in file manager");
  connect(lineExplore, &QAction::triggered, this, [this] { pmExploreClick(2); });
  connect(pmLine->addAction("Properties ..."), &QAction::triggered, this,
          [this] { ShowProperties(ActiveSideFile, -1); });
  pmTreatAs = pmLine->addMenu("Treat file as");
  // Each item's position is the code passed to pmAnsifile1Click, which casts it to TFileKind; code
  // 0 leaves the kind to detection.
  const char* kinds[] = {"Autodetect", "BINARY file",          "ANSI file",  "UTF-8 file with BOM",
                         "UTF-8 file", "UTF-16 file with BOM", "UTF-16 file"};
  for (int code = 0; code <= 6; ++code) {
    QAction* item = pmTreatAs->addAction(kinds[code]);
    connect(item, &QAction::triggered, this, [this, code] { pmAnsifile1Click(code); });
  }
  connect(pmLine, &QMenu::aboutToShow, this, [this, lineEditor] {
    HideHoverText();
    lineEditor->setEnabled(!Settings.GSExtEditor.empty());
  });
  // A rebuilt folder row map tells whether the tree is on.
  ViewDataHooks.EnableFolderTreeItems = [this](bool) { UpdateFolderTreeItems(); };
}

void TF_Main::pmCompareFilesClick() {
  const int row = CurrentRowFolder;
  if (Busy || !FolderView || !IsFileRow(row)) return;
  // Both sides' paths come from the same row and are split into folder and name for the session.
  SplitInto(Session(), 1, RowPath(1, row));
  SplitInto(Session(), 2, RowPath(2, row));
  CompareFilePair(true);
}

// Action 0 enters the mode or stays in it, remembering the current row's entry and side as the
// first file. Action 1 ends the mode and compares that first file with the current row's entry on
// the active side. Any other value only ends the mode.
void TF_Main::SetCompareToMode(int action) {
  const bool was = CompareToMode;
  if (action == 0) {
    if (!CompareToMode) {
      CompareToMode = true;
      // The cursor shape is saved only when entering, so a second action 0 does not save the
      // pointing hand.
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
      const TViewEntry* first =
          CompareToOffset >= 0 ? Entries[CompareToSide][CompareToOffset] : nullptr;
      const TViewEntry* second = entry >= 0 ? Entries[ActiveSideFolder][entry] : nullptr;
      if (first && !first->Filler && second && !second->Filler) {
        // The first file goes to its own side and the second to the other side, so two files
        // picked on the same side still fill both panes.
        SplitInto(Session(), CompareToSide,
                  AppendPathName(RootFolder[CompareToSide], DecodeEntryName(first->Text)));
        SplitInto(Session(), other,
                  AppendPathName(RootFolder[ActiveSideFolder], DecodeEntryName(second->Text)));
        CompareFilePair(true);
      }
    }
  }
  // The status bar is updated when the mode changes, and on every action 0, since the remembered
  // row may have changed.
  if (was != CompareToMode || action == 0) UpdateStatusBar();
}

// folderRow true takes the file under the folder cursor on the active side; false takes the active
// side's loaded file. StartExternalProgram gets the quoted path, and its error text is shown.
void TF_Main::pmOpeninexternalEditorClick(bool folderRow) {
  std::string path;
  if (folderRow) {
    if (!IsFileRow(CurrentRowFolder)) return;
    path = RowPath(ActiveSideFolder, CurrentRowFolder);
  } else {
    if (FileName[ActiveSideFile].empty()) return;
    path = GetSidePathName(ActiveSideFile);
  }
  std::string error;
  if (!StartExternalProgram(QuotedParameter(path), error))
    MessageBox(error, QMessageBox::Ok, QMessageBox::Warning);
}

// Kind 0 opens a folder row itself, kind 1 opens the folder that holds the row's file, and kind 2
// does the same for the active side's file. Returns false when nothing fits. OpenInFileManager,
// when set, is used instead of QDesktopServices.
bool TF_Main::pmExploreClick(int kind) {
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
  // For example, kind 1 with "/x/y/z.txt" opens "/x/y"; kind 0 on a file leaves open empty, so the
  // call returns false.
  if (kind == 0 ? info.isDir() : info.isFile()) open = kind == 0 ? info.filePath() : info.path();
  if (open.isEmpty()) return false;
  if (OpenInFileManager) return OpenInFileManager(open.toStdString());
  return QDesktopServices::openUrl(QUrl::fromLocalFile(open));
}

void TF_Main::pmOpenAllFoldersClick() {
  ClearSelection(3);
  ExpandAllFolders();
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void TF_Main::pmOpenAllSubFoldersClick() {
  if (CurrentRowFolder < 0 || CurrentRowFolder >= FolderRowCount) return;
  ExpandFolderTree(CurrentRowFolder);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void TF_Main::pmCloseAllFoldersClick() {
  ClearSelection(3);
  CollapseAllFolders();
  // Collapsing can shrink the row count; a cursor past the end is reset to -1.
  if (CurrentRowFolder >= FolderRowCount) CurrentRowFolder = -1;
  RefreshAll();
  UpdateUIState();
}

void TF_Main::pmCloseAllSubFoldersClick() {
  if (CurrentRowFolder < 0 || CurrentRowFolder >= FolderRowCount) return;
  CollapseFolderTree(CurrentRowFolder);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

// A collapsed folder is opened first so its children have rows. The walk stops at the first row
// not deeper than the folder, and only direct children that are files are selected: a level-2
// folder selects its level-3 files and skips level 4.
void TF_Main::Selectallfilesinthisfolder1Click() {
  const int row = CurrentRowFolder;
  if (row < 0 || row >= FolderRowCount || GetRowFolderState(row) == fsNotFolder) return;
  if (GetRowFolderState(row) == fsCollapsed) ToggleFolder(row);
  const int side = ActiveSideFolder;
  const int level = GetRowLevel(row);
  for (int r = row + 1; r < FolderRowCount && GetRowLevel(r) > level; ++r)
    if (GetRowLevel(r) == level + 1 && GetRowFolderState(r) == fsNotFolder)
      SetFolderRowSelected(side, r, true);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void TF_Main::pmSelectAllInFolderAndSubfolders1Click() {
  const int row = CurrentRowFolder;
  if (row < 0 || row >= FolderRowCount) return;
  SelectFolderContents(ActiveSideFolder, row);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateUIState();
}

void TF_Main::UpdateFolderTreeItems() {
  if (pmOpenAllFolders1) pmOpenAllFolders1->setEnabled(Settings.FCTreeView);
  if (pmCloseAllFolders1) pmCloseAllFolders1->setEnabled(Settings.FCTreeView);
}

// Reloads the active side as kind code after its edits are saved or dropped. KindChosen is false
// for code 0, which leaves detection to the session. With the other side loaded, the pair is
// compared again, and the other side is reloaded first only when the hex pairing changes.
void TF_Main::pmAnsifile1Click(int code) {
  const int side = ActiveSideFile;
  if (Busy || FolderView || FileName[side].empty() || code < 0 || code > 6) return;
  if (!AskSaveModified()) return;
  const bool hexWas = HexMode;
  Busy = true;
  FileType[side] = static_cast<TFileKind>(code);
  FreeLineMarkup();
  ClearPane(side, false);
  CurrentRowFile = -1;
  TFilePairSession& s = Session();
  s.KindChosen[side] = code != 0;
  s.HexMode = false;
  s.AbortRequested = false;
  s.RefreshSideFileInfo(side);
  s.LoadSide(side, 0);
  const int other = OtherSide(side);
  RemoveFillerLines(other);
  if (!FileName[other].empty()) {
    // Compared as hex lines exactly when both sides are taken as binary.
    const bool bothBinary = FileType[1] == 1 && FileType[2] == 1 && Settings.BCAutoHEX;
    if (HexPair != bothBinary) {
      HexPair = bothBinary;
      ClearPane(other, false);
      s.LoadSide(other, 0);
      HexPair = bothBinary;
    }
    s.RunCompareOrReload(false);
  }
  DiffCount = s.DiffCount;
  CurrentDiff = s.CurrentDiff;
  AbortRequested = false;
  Busy = false;
  // Choosing binary puts back the hex mode that was set before the reload.
  if (code == 1) HexMode = hexWas;
  RowMapDirty = true;
  SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
  RefreshAll();
  ShowStatus("");
}
