// The main window's dialogs: settings, colour sets, properties, about box and
// the online update, with the menu entries that open them.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>

#include "foldercompare/gui/FolderWindows.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/ColorSetEditor.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/EntryDiffState.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/SettingsApply.h"
#include "mainwindow/gui/AboutDialog.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/OnlineUpdateDialog.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/PropertiesDialog.h"
#include "mainwindow/gui/SettingsDialog.h"

// Adapter through which SettingsDialog acts on the main window. It keeps a reference to the
// window, and OpenSettings creates it once and holds it in SettingsTarget_.
class MainWindow::MainSettingsTarget : public ISettingsTarget {
 public:
  explicit MainSettingsTarget(MainWindow& w) : W_(w) {}
  // Invalid values are not reported.
  void ShowInvalidValue(const std::string&, const std::string&) override {}
  // The bar is set one pixel wider than the width asked for.
  void SetDiffBarWidth(int width) override { W_.DiffBarWidget->setFixedWidth(width + 1); }
  void SetFirstPrintPage() override { W_.FirstPrintPage = true; }
  void SetHexScrollMax(int max) override { W_.HorizontalScrollBar->setMaximum(max); }
  void CheckHorzScroll() override { W_.CheckHorzScroll(); }
  // Starts ResizeTimer without setting ResizeTimerTag.
  void StartRelayout() override { W_.ResizeTimer.start(); }
  void UpdateUIState() override { W_.UpdateUIState(); }
  // The scroll position is set to 1, not 0.
  void ResetHorzScroll() override { W_.HorizontalScrollBar->setValue(1); }
  void SetViewFilter(int filter) override { W_.SwitchFilter(filter); }
  void LayoutAll() override {
    W_.LayoutVertical(W_.GetDisplayMode());
    W_.LayoutPanes(W_.GetDisplayMode());
    W_.ApplyHeaderColumns();
  }
  // The files are read again: an edited pane is saved or dropped first; kept
  // edits keep the lines as they are.
  void ReloadPair() override {
    // On Cancel the files are not read again and the panes are only repainted.
    if (W_.AskSaveModified())
      W_.CompareFilePair(true);
    else
      W_.RefreshAll();
  }
  // The lines already loaded are compared again without reading the files.
  void RecomparePair() override { W_.RecompareLoadedLines(); }
  void Invalidate() override { W_.RefreshAll(); }

 private:
  MainWindow& W_;
};

// The Properties item goes into FileMenu, so FileMenu must already exist. An existing Options menu
// is reused. A new Help menu is added on each call. Properties uses the current folder row in the
// folder view and -1 in the file views.
void MainWindow::BuildDialogMenus() {
  ApplyHintsSetting();
  QAction* properties = FileMenu->addAction("Properties ...");
  connect(properties, &QAction::triggered, this, [this] {
    const int side = GetActiveSide();
    ShowProperties(side, FolderView ? CurrentRowFolder : -1);
  });
  if (!OptionsMenu) OptionsMenu = menuBar()->addMenu("&Options");
  OptionsMenu->addSeparator();
  SettingsAction = OptionsMenu->addAction("Settings ...");
  QAction* colors = OptionsMenu->addAction("Colors ...");
  connect(SettingsAction, &QAction::triggered, this, [this] { OpenSettings(); });
  connect(colors, &QAction::triggered, this, [this] { OpenColorSets(); });
  HelpMenu = menuBar()->addMenu("&Help");
  QAction* update = HelpMenu->addAction("Check for Updates ...");
  QAction* about = HelpMenu->addAction("About Tarvik ...");
  connect(update, &QAction::triggered, this, [this] { CheckForUpdates(true); });
  connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
}

// A top of 0 or more is a stored place and is used as it is. Otherwise the point 10 pixels into
// the left file name label at half its height is mapped into window coordinates and added to the
// window's top-left. With the window at (100, 50) and the label at (0, 60) and 20 high, the result
// is (110, 120).
QPoint MainWindow::GetDialogPosition(int left, int top) const {
  if (top >= 0) return {left, top};
  // Never placed: just inside the left file name header, below the menu
  // and the tool bar.
  const QPoint header = LeftFileNameLabel->mapTo(this, QPoint(10, LeftFileNameLabel->height() / 2));
  return geometry().topLeft() + header;
}

// Qt sets WA_Moved once a widget has been moved. Until then the default place under the left
// header is used.
QPoint MainWindow::GetDialogPosition(const QWidget& form) const {
  // A window moved before (by the program or the user) keeps its place.
  return form.testAttribute(Qt::WA_Moved) ? form.pos() : GetDialogPosition(-1, -1);
}

// Only one settings dialog exists: a second call only raises it. The window stays disabled until
// OnClosed runs, which also gives back the Copy shortcut captured here.
void MainWindow::OpenSettings() {
  SetCompareToMode(2);
  if (OpenSettingsDialog) {
    OpenSettingsDialog->raise();
    return;
  }
  DisableUI(false);
  if (!SettingsTarget_) SettingsTarget_ = std::make_unique<MainSettingsTarget>(*this);
  auto* dialog = new SettingsDialog(this, *SettingsTarget_);
  dialog->OnColors = [this] { OpenColorSets(); };
  dialog->OnFont = [this] { ChoosePaneFont(); };
  dialog->OnPrinterFont = [this] { ChoosePrinterFont(); };
  // Ctrl+C belongs to the dialog's fields while it is open.
  const QKeySequence copyKey = CopyAction ? CopyAction->shortcut() : QKeySequence();
  if (CopyAction) CopyAction->setShortcut(QKeySequence());
  dialog->OnClosed = [this, copyKey] {
    if (CopyAction) CopyAction->setShortcut(copyKey);
    EnableUI();
    RestoreFocus();
  };
  // In front of the main window, which waits for it.
  KeepInFrontOf(dialog, this);
  dialog->move(GetDialogPosition(SettingsLastLeft, SettingsLastTop));
  dialog->show();
}

// While the settings dialog is visible, the font and colour windows opened from it get it as
// owner.
QWidget* MainWindow::DialogOwner() {
  if (OpenSettingsDialog && OpenSettingsDialog->isVisible()) return OpenSettingsDialog;
  return this;
}

// The settings dialog is cancelled, so its edits are not applied; the colour editor is only
// hidden.
void MainWindow::CloseDialogs() {
  if (OpenSettingsDialog) OpenSettingsDialog->CancelClicked();
  if (ColorEditor) ColorEditor->hide();
}

// An index out of range or a slot named kFreeColorSetName is ignored. A chosen set is applied to
// the main window and to the folder windows.
void MainWindow::SetColorSet(int index) {
  if (index < 0 || index >= kColorSetCount) return;
  if (Settings.ColorSetNames[index] == kFreeColorSetName) return;
  Settings.ActiveColorSet = index;
  ApplyColors();
  if (FolderWindows_) FolderWindows_->ApplyColors();
  RefreshAll();
}

// The editor and its callback are set up once; each call places it again and shows it in front of
// the current dialog owner.
void MainWindow::OpenColorSets() {
  if (!ColorEditor) {
    ColorEditor = ColorsWindow(this);
    ColorEditor->setObjectName("ColorEditor");
    ColorEditor->OnColorSet = [this](int index) { SetColorSet(index); };
  }
  KeepInFrontOf(ColorEditor, DialogOwner());
  ColorEditor->ShowColors(GetDialogPosition(*ColorEditor), true);
}

void MainWindow::ShowAbout() { ShowAboutBox(this); }

// Init and the Finished handler are set up on the first call only. A finished download, or a
// hidden main window, skips the status and focus update.
void MainWindow::CheckForUpdates(bool manual) {
  OnlineUpdateDialog* update = UpdateWindow(this);
  if (!update->Initialised) {
    update->Init("Tarvik", " Velloran ");
    update->CloseMainWindow = [this] { return close(); };
    connect(update, &OnlineUpdateDialog::Finished, this, [this](int state) {
      if (state == usDownloaded || !isVisible()) return;
      UpdateStatusBar();
      if (!QApplication::activeModalWidget()) RestoreFocus();
    });
  }
  // The automatic check at start is off while the user checks by hand.
  if (!manual && Settings.UpdateCheckInterval == 0) return;
  update->CheckForUpdate(GetDialogPosition(*update), manual);
}

// In the folder view, a row out of range, or an entry that is a filler or deleted, opens nothing.
// In the file views, a side without a file name opens nothing. Each callback is bound to the side
// shown.
void MainWindow::ShowProperties(int side, int row) {
  std::string path;
  int isFolder = 0;
  if (FolderView) {
    if (row < 0 || row >= FolderRowCount) return;
    const int entry = RowToEntry(row);
    const ViewEntry* rec = entry >= 0 ? Entries[side][entry] : nullptr;
    if (!rec || rec->Filler || rec->Status == esDeleted) return;
    path = AppendPathName(RootFolder[side], DecodeEntryName(rec->Text));
    isFolder = GetRowFolderStateRaw(row) != fsNotFolder ? 1 : 0;
  } else {
    if (FileName[side].empty()) return;
    path = GetSidePathName(side);
  }
  PropertiesDialog dialog(this);
  dialog.OnAttrChanged = [this, side](int r, int attr) { PropertiesAttrChanged(side, r, attr); };
  dialog.OnRenamed = [this, side](int r, const std::string& name) {
    PropertiesRenamed(side, r, name);
  };
  dialog.OnTimeChanged = [this, side](int r, std::int64_t t) { PropertiesTimeChanged(side, r, t); };
  dialog.Execute(QCursor::pos(), row, path, isFolder);
}

// The folder windows' count wins whenever they exist; otherwise the session's count is used.
int MainWindow::FolderCompareDiffCount() const {
  return FolderWindows_ ? FolderWindows_->DiffCount() : Session_->DiffCount;
}

// The folder compare keeps the count of the result: the folder view shows it
// again whenever it returns, so a change made here must reach it.
void MainWindow::StoreFolderDiffCount(int count) {
  if (FolderWindows_) FolderWindows_->SetDiffCount(count);
  // In a file view, the session's DiffCount holds the file compare's count and is left alone.
  if (FolderView) Session_->DiffCount = count;
}

// The new attributes count as a difference only while FolderAttributeMask is nonzero; both sides
// must be real entries.
void MainWindow::PropertiesAttrChanged(int side, int row, int attr) {
  if (FolderView && row >= 0) {
    ViewEntry* rec = Entries[side][RowToEntry(row)];
    if (rec && !rec->Filler) rec->Attr = static_cast<std::uint32_t>(attr);
    const ViewEntry* other = Entries[OtherSide(side)][RowToEntry(row)];
    if (rec && other && !rec->Filler && !other->Filler)
      StoreFolderDiffCount(
          UpdateEntryDiffState(kMarkAttr, row, EntryAttrsDiffer(rec->Attr, other->Attr),
                               Settings.FolderAttributeMask != 0, FolderCompareDiffCount()));
  }
  RefreshAll();
}

// In the folder view, the entry text is renamed and the two file names are compared. In a file
// view, only FileName and the file info change. The headers are updated in both cases.
void MainWindow::PropertiesRenamed(int side, int row, const std::string& newName) {
  if (FolderView && row >= 0) {
    ViewEntry* rec = Entries[side][RowToEntry(row)];
    if (rec && !rec->Filler) rec->Text = RenamedEntryText(rec->Text, newName);
    const ViewEntry* other = Entries[OtherSide(side)][RowToEntry(row)];
    if (rec && other && !rec->Filler && !other->Filler)
      StoreFolderDiffCount(
          UpdateEntryDiffState(kMarkName, row,
                               EntryNamesDiffer(ExtractFileNameA(EntryNamePart(rec->Text)),
                                                ExtractFileNameA(EntryNamePart(other->Text))),
                               true, FolderCompareDiffCount()));
  } else {
    FileName[side] = newName;
    Session().RefreshSideFileInfo(side);
  }
  UpdatePaneHeaders();
  RefreshAll();
}

// Times differ here by exact inequality, and the difference counts only while FolderCompareTimes
// is on.
void MainWindow::PropertiesTimeChanged(int side, int row, std::int64_t modified) {
  if (FolderView && row >= 0) {
    ViewEntry* rec = Entries[side][RowToEntry(row)];
    if (rec && !rec->Filler) rec->Time = modified;
    const ViewEntry* other = Entries[OtherSide(side)][RowToEntry(row)];
    if (rec && other && !rec->Filler && !other->Filler)
      StoreFolderDiffCount(UpdateEntryDiffState(kMarkTime, row, rec->Time != other->Time,
                                                Settings.FolderCompareTimes,
                                                FolderCompareDiffCount()));
  } else {
    Session().RefreshSideFileInfo(side);
  }
  RefreshAll();
}

// Top row, current row and previous difference count are kept, so RecompareLoadedLines can put the
// view back after the compare.
MainWindow::ViewRows MainWindow::KeepViewRows() const {
  const FilePairSession& s = *Session_;
  return {s.TopRowFile, s.CurrentRowFile, s.PrevDiffCount};
}

void MainWindow::RestoreViewRows(const ViewRows& kept) {
  FilePairSession& s = *Session_;
  s.TopRowFile = kept.Top;
  s.CurrentRowFile = kept.Current;
  s.PrevDiffCount = kept.PrevDiffs;
}

// Both stop flags are cleared first, so a stop asked for earlier does not end this compare.
void MainWindow::CompareLoadedLinesAgain() {
  StopRequested = false;
  Session_->AbortRequested = false;
  Session_->RunCompareOrReload(false);
}

// The current line is taken before the fillers are removed; CurrentLine may change the side.
// LineCount becomes the longer side, for example 120 when the sides have 120 and 95 lines.
// RowMapDirty makes the row map be rebuilt before the view follows that line.
void MainWindow::RecompareLoadedLines() {
  if (FolderView || Busy) return;
  Busy = true;
  int side = 1;
  const ViewEntry* line = CurrentLine(side);
  RemoveFillerLines(1);
  RemoveFillerLines(2);
  LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  const ViewRows kept = KeepViewRows();
  CompareLoadedLinesAgain();
  RestoreViewRows(kept);
  Busy = false;
  RowMapDirty = true;
  SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
  FollowLineAfterRowsChanged(side, line);
  RefreshAll();
}
