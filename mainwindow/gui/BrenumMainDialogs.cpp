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
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/gui/Colors.h"
#include "mainwindow/EntryDiffState.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/SettingsApply.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/FC_SettingNew.h"
#include "mainwindow/gui/Info.h"
#include "mainwindow/gui/OnlineUpdate.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/Properties.h"

namespace {

// What applying the settings does to this window.
class TMainSettingsTarget : public ISettingsTarget {
 public:
  // Keeps a reference to the window, so the target must not outlive it.
  explicit TMainSettingsTarget(TF_Main& w) : W_(w) {}
  // Invalid values get no report here; the call has no effect.
  void ShowInvalidValue(const std::string&, const std::string&) override {}
  // The difference bar is made one pixel wider than the width asked for.
  void SetDiffBarWidth(int width) override { W_.P_DiffBar->setFixedWidth(width + 1); }
  void SetFirstPrintPage() override { W_.FirstPrintPage = true; }
  void SetHexScrollMax(int max) override { W_.hScrollBar->setMaximum(max); }
  void CheckHorzScroll() override { W_.CheckHorzScroll(); }
  void StartRelayout() override { W_.resizeTimer.start(); }
  void UpdateUIState() override { W_.UpdateUIState(); }
  void ResetHorzScroll() override { W_.hScrollBar->setValue(1); }
  void SetViewFilter(int filter) override { W_.TB_FILTERClick(filter); }
  // The vertical layout runs before the pane layout, both for the current display mode, and the
  // header columns are applied last.
  void LayoutAll() override {
    W_.LayoutVertical(W_.GetDisplayMode());
    W_.LayoutPanes(W_.GetDisplayMode());
    W_.ApplyHeaderColumns();
  }
  // The files are read again: an edited pane is saved or dropped first; kept
  // edits keep the lines as they are.
  void ReloadPair() override {
    // Any answer other than going ahead keeps the loaded lines and only repaints.
    if (W_.AskSaveModified())
      W_.CompareFilePair(true);
    else
      W_.RefreshAll();
  }
  void RecomparePair() override { W_.RecompareLoadedLines(); }
  void Invalidate() override { W_.RefreshAll(); }

 private:
  TF_Main& W_;
};

}  // namespace

// Properties acts on the active side and, in folder view, on the current folder row; otherwise it
// passes -1 as the row. The Options menu is created here only if it does not exist yet.
void TF_Main::BuildDialogMenus() {
  ApplyHintsSetting();
  QAction* properties = File1->addAction("Properties ...");
  connect(properties, &QAction::triggered, this, [this] {
    const int side = GetActiveSide();
    ShowProperties(side, FolderView ? CurrentRowFolder : -1);
  });
  if (!Options1) Options1 = menuBar()->addMenu("&Options");
  Options1->addSeparator();
  Settings1 = Options1->addAction("Settings ...");
  QAction* colors = Options1->addAction("Colors ...");
  connect(Settings1, &QAction::triggered, this, [this] { BB_SETINGSClick(); });
  connect(colors, &QAction::triggered, this, [this] { Colors1Click(); });
  Help1 = menuBar()->addMenu("&Help");
  QAction* update = Help1->addAction("Check for Updates ...");
  QAction* about = Help1->addAction("About Tarvik ...");
  connect(update, &QAction::triggered, this, [this] { CheckforUpdates1Click(true); });
  connect(about, &QAction::triggered, this, [this] { AboutTarvik1Click(); });
}

// A negative top means no saved place. The point (10, half the header height) of the left file
// name header is mapped into window coordinates, then offset by the window geometry's top-left.
QPoint TF_Main::GetDialogPosition(int left, int top) const {
  if (top >= 0) return {left, top};
  // Never placed: just inside the left file name header, below the menu
  // and the tool bar.
  const QPoint header = P_FN1->mapTo(this, QPoint(10, P_FN1->height() / 2));
  return geometry().topLeft() + header;
}

// Qt sets WA_Moved on a widget once it has been moved; a widget never moved gets the default
// place.
QPoint TF_Main::GetDialogPosition(const QWidget& form) const {
  // A window moved before (by the program or the user) keeps its place.
  return form.testAttribute(Qt::WA_Moved) ? form.pos() : GetDialogPosition(-1, -1);
}

// Leaves Compare-To mode first. An open settings dialog is raised instead of opening a second one.
// Otherwise the UI stays disabled until the dialog's OnClosed runs.
void TF_Main::BB_SETINGSClick() {
  SetCompareToMode(2);
  if (F_SettingsNew) {
    F_SettingsNew->raise();
    return;
  }
  DisableUI(false);
  // The target is made once and reused by every later settings dialog.
  if (!SettingsTarget_) SettingsTarget_ = std::make_unique<TMainSettingsTarget>(*this);
  auto* dialog = new TF_SettingsNew(this, *SettingsTarget_);
  dialog->OnColors = [this] { Colors1Click(); };
  dialog->OnFont = [this] { Font1Click(); };
  dialog->OnPrinterFont = [this] { PrinterFont1Click(); };
  // Ctrl+C belongs to the dialog's fields while it is open.
  const QKeySequence copyKey = Copy1 ? Copy1->shortcut() : QKeySequence();
  if (Copy1) Copy1->setShortcut(QKeySequence());
  dialog->OnClosed = [this, copyKey] {
    if (Copy1) Copy1->setShortcut(copyKey);
    EnableUI();
    RestoreFocus();
  };
  dialog->move(GetDialogPosition(SettingsLastLeft, SettingsLastTop));
  dialog->show();
}

// Called on close: the settings dialog goes through its Cancel, while the colours window is only
// hidden.
void TF_Main::CloseDialogs() {
  if (F_SettingsNew) F_SettingsNew->B_CancelClick();
  if (fColors) fColors->hide();
}

// An index out of range, or a set still named kFreeColorSetName, is ignored. Otherwise the choice
// is stored and applied to this window and to the folder compare windows.
void TF_Main::SetColorSet(int index) {
  if (index < 0 || index >= kColorSetCount) return;
  if (Settings.ColorSetNames[index] == kFreeColorSetName) return;
  Settings.COSetIdx = index;
  ApplyColors();
  if (FolderWindows_) FolderWindows_->ApplyColors();
  RefreshAll();
}

void TF_Main::Colors1Click() {
  // The colours window is created on first use and kept, with its callback set only then.
  if (!fColors) {
    fColors = ColorsWindow(this);
    fColors->OnColorSet = [this](int index) { SetColorSet(index); };
  }
  fColors->ShowColors(GetDialogPosition(*fColors), true);
}

void TF_Main::AboutTarvik1Click() { ShowAboutBox(this); }

// The update window is set up once. Its Finished handler skips the status and focus update when
// the state is usDownloaded or the window is hidden. A manual check always runs.
void TF_Main::CheckforUpdates1Click(bool manual) {
  TF_Update* update = UpdateWindow(this);
  if (!update->Initialised) {
    update->Init("Tarvik", " Velloran ");
    // close() goes through closeEvent, so the updater's request can be refused by the close
    // protocol or the save question; its result reports that.
    update->CloseMainWindow = [this] { return close(); };
    connect(update, &TF_Update::Finished, this, [this](int state) {
      if (state == usDownloaded || !isVisible()) return;
      UpdateStatusBar();
      if (!QApplication::activeModalWidget()) RestoreFocus();
    });
  }
  // The automatic check at start is off while the user checks by hand.
  if (!manual && Settings.SUAutoUpdate == 0) return;
  update->CheckForUpdate(GetDialogPosition(*update), manual);
}

// In folder view the path comes from the row's entry on side, and isFolder is 1 for any folder
// state. Rows out of range, filler or deleted entries, and a side without a file open nothing.
// Each callback gets the row back, so its handler updates the right entry.
void TF_Main::ShowProperties(int side, int row) {
  std::string path;
  int isFolder = 0;
  if (FolderView) {
    if (row < 0 || row >= FolderRowCount) return;
    const int entry = RowToEntry(row);
    const TViewEntry* rec = entry >= 0 ? Entries[side][entry] : nullptr;
    if (!rec || rec->Filler || rec->Status == esDeleted) return;
    path = AppendPathName(RootFolder[side], DecodeEntryName(rec->Text));
    isFolder = GetRowFolderStateRaw(row) != fsNotFolder ? 1 : 0;
  } else {
    if (FileName[side].empty()) return;
    path = GetSidePathName(side);
  }
  TfProperties dialog(this);
  dialog.OnAttrChanged = [this, side](int r, int attr) { PropertiesAttrChanged(side, r, attr); };
  dialog.OnRenamed = [this, side](int r, const std::string& name) {
    PropertiesRenamed(side, r, name);
  };
  dialog.OnTimeChanged = [this, side](int r, std::int64_t t) { PropertiesTimeChanged(side, r, t); };
  dialog.Execute(QCursor::pos(), row, path, isFolder);
}

// With folder compare windows present the count lives there; otherwise the window's own DiffCount
// is used.
int TF_Main::FolderCompareDiffCount() const {
  return FolderWindows_ ? FolderWindows_->DiffCount() : DiffCount;
}

// The folder compare keeps the count of the result: the folder view shows it
// again whenever it returns, so a change made here must reach it.
void TF_Main::StoreFolderDiffCount(int count) {
  if (FolderWindows_) FolderWindows_->SetDiffCount(count);
  if (FolderView) DiffCount = count;
}

// Sets the entry's attributes. When both sides have real entries, the row's attribute mark and the
// count are updated, and FCAttr decides whether an attribute difference counts. Outside folder
// view it only repaints.
void TF_Main::PropertiesAttrChanged(int side, int row, int attr) {
  if (FolderView && row >= 0) {
    TViewEntry* rec = Entries[side][RowToEntry(row)];
    if (rec && !rec->Filler) rec->Attr = static_cast<std::uint32_t>(attr);
    const TViewEntry* other = Entries[OtherSide(side)][RowToEntry(row)];
    if (rec && other && !rec->Filler && !other->Filler)
      StoreFolderDiffCount(UpdateEntryDiffState(kMarkAttr, row,
                                                EntryAttrsDiffer(rec->Attr, other->Attr),
                                                Settings.FCAttr != 0, FolderCompareDiffCount()));
  }
  RefreshAll();
}

// Keeps the folder part of the entry text and replaces the name. The name mark always counts,
// since true is passed. Outside folder view the side's file name takes the new name.
void TF_Main::PropertiesRenamed(int side, int row, const std::string& newName) {
  if (FolderView && row >= 0) {
    TViewEntry* rec = Entries[side][RowToEntry(row)];
    if (rec && !rec->Filler) rec->Text = AppendPathName(ExtractFileDirA(rec->Text), newName);
    if (rec && rec->Text.front() == '/') rec->Text.erase(0, 1);
    const TViewEntry* other = Entries[OtherSide(side)][RowToEntry(row)];
    if (rec && other && !rec->Filler && !other->Filler)
      StoreFolderDiffCount(UpdateEntryDiffState(
          kMarkName, row,
          EntryNamesDiffer(ExtractFileNameA(rec->Text), ExtractFileNameA(other->Text)), true,
          FolderCompareDiffCount()));
  } else {
    FileName[side] = newName;
    Session().RefreshSideFileInfo(side);
  }
  UpdatePaneHeaders();
  RefreshAll();
}

// FCDateTime decides whether a time difference counts toward the difference count. Outside folder
// view only the side's file info is refreshed.
void TF_Main::PropertiesTimeChanged(int side, int row, std::int64_t modified) {
  if (FolderView && row >= 0) {
    TViewEntry* rec = Entries[side][RowToEntry(row)];
    if (rec && !rec->Filler) rec->Time = modified;
    const TViewEntry* other = Entries[OtherSide(side)][RowToEntry(row)];
    if (rec && other && !rec->Filler && !other->Filler)
      StoreFolderDiffCount(UpdateEntryDiffState(kMarkTime, row, rec->Time != other->Time,
                                                Settings.FCDateTime, FolderCompareDiffCount()));
  } else {
    Session().RefreshSideFileInfo(side);
  }
  RefreshAll();
}

// Compares the lines already in memory again, without reading the files. Fillers are dropped from
// both sides and LineCount becomes the longer side, e.g. 120 and 95 lines give 120. Busy blocks
// other commands meanwhile, and RowMapDirty makes the row map be rebuilt.
void TF_Main::RecompareLoadedLines() {
  if (FolderView || Busy) return;
  Busy = true;
  RemoveFillerLines(1);
  RemoveFillerLines(2);
  LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  Session().TopRowFile = TopRowFile;
  Session().RunCompareOrReload(false);
  DiffCount = Session().DiffCount;
  CurrentDiff = Session().CurrentDiff;
  Busy = false;
  RowMapDirty = true;
  SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
  RefreshAll();
}
