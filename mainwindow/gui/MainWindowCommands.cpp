// Commands on the selection and on the view: the clipboard, the filter and
// HEX buttons, deleting files or closing the pair, copying lines into the
// other file, the fonts, and the enabling of the commands for the view.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "foldercompare/DirWalk.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/files/FileInfo.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/EntryDiffState.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/FindText.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/FindDialog.h"
#include "mainwindow/gui/GridFonts.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

FontSpec FontData(const QFont& f) {
  FontSpec d;
  d.Name = f.family().toStdString();
  d.Size = f.pointSize() > 0 ? f.pointSize() : 9;
  d.Style = static_cast<std::uint8_t>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                      (f.underline() ? fsUnderline : 0) |
                                      (f.strikeOut() ? fsStrikeOut : 0));
  return d;
}

QFont FontOf(const FontSpec& d) {
  QFont f(QString::fromStdString(d.Name));
  f.setPointSize(d.Size > 0 ? d.Size : 9);
  f.setBold(d.Style & fsBold);
  f.setItalic(d.Style & fsItalic);
  return f;
}

}  // namespace

void MainWindow::CopySelectionToClipboard() {
  if (FolderWindows_ && FolderWindows_->CopyFromLogView()) return;
  if (!ShowsRows(GetDisplayMode()) || CountSelected(false) == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string text = SelectedRowsText(GetActiveSide(), "\n");
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  QApplication::restoreOverrideCursor();
}

void MainWindow::SwitchFilter(int filter) {
  if (CommandBusy) return;
  CommandBusy = true;
  ApplyFilter(filter < 0 ? FilterOnButton : filter);
  CommandBusy = false;
  RestoreFocus();
}

void MainWindow::ToggleHexView() {
  if (CommandBusy || Busy) return;
  CommandBusy = true;
  if (FolderView) {
    ExpandAllFolders();
    UpdateScrollRange();
    RefreshAll();
  } else if ((!FileName[1].empty() || !FileName[2].empty()) && AskSaveModified()) {
    // The pair is read again: an edited pane was saved or dropped first.
    Session_->HexMode = !Session_->HexMode;
    QApplication::processEvents();
    CompareFilePair(true);
  }
  HexTool->setChecked(Session_->HexMode);
  // Hex lines are bytes: there is no text kind to choose.
  if (TreatAsMenu) TreatAsMenu->menuAction()->setEnabled(!Session_->HexMode);
  CommandBusy = false;
}

void MainWindow::DeleteFilesOrClosePair() {
  SetCompareToMode(2);
  if (FolderView) {
    if (CountSelected(false) > 0) DeleteSelectedFiles();
    return;
  }
  ClosePair();
}

void MainWindow::DeleteSelectedFiles() {
  if (DeleteList) {
    DeleteWithList();
    return;
  }
  const int side = GetActiveSide();
  const int total = CountSelected(false);
  const QString what = total == 1 ? "the selected item" : QString("%1 selected items").arg(total);
  if (QMessageBox::question(this, " Velloran ",
                            "Move " + what + " of the " + (side == 1 ? "left" : "right") +
                                " pane to the trash?") != QMessageBox::Yes)
    return;
  DisableUI(false);
  QStringList failed;
  // A selected folder selects what lies below it; its rows appear after it
  // and are visited later in the same pass.
  for (int row = 0; row < FolderRowCount; ++row) {
    if (!IsRowSelected(side, row)) continue;
    if (GetRowFolderState(row) != fsNotFolder) {
      SelectFolderContents(side, row);
      SetRowSelected(side, row, false);
      continue;
    }
    if (GetRowStatus(side, row) != esOK) continue;
    // Files go to the trash, never straight away: a wrong click can be undone.
    if (DeleteFileOrRecycle(RowPath(side, row), true))
      UpdateAfterDelete(row, side);
    else
      failed << QString::fromStdString(RowPath(side, row));
  }
  UpdateScrollRange();
  RefreshSelection(true);
  EnableUI();
  RecountFolderBytes();
  RefreshAll();
  if (!failed.isEmpty())
    QMessageBox::warning(this, " Velloran ", "Could not delete:\n" + failed.join("\n"));
}

void MainWindow::UpdateAfterDelete(int row, int side) {
  if (row < 0 || row >= FolderRowCount) {
    ShowChangedRows();
    return;
  }
  const int entry = RowToEntry(row);
  ViewEntry* rec = Entries[side][entry];
  ViewEntry* other = Entries[OtherSide(side)][entry];
  SetRowSelected(side, row, false);
  // A pair never compared to the end was no counted difference.
  const bool counted = RowHasDifference(row) && GetEntryMark(entry) != kMarkNotCompared;
  rec->Status = esDeleted;
  rec->Time = 0;
  SetEntryMark(entry, 2);
  if (counted) {
    if (other->Status != esOK) {
      // Gone on both sides: no longer a difference.
      SetEntryDiffFlag(entry, false);
      rec->Differs = other->Differs = 0;
      Session_->DiffCount = std::max(Session_->DiffCount - 1, 0);
    }
  } else {
    SetEntryDiffFlag(entry, true);
    ++Session_->DiffCount;
  }
  if (FolderWindows_) FolderWindows_->SetDiffCount(Session_->DiffCount);
}

// After a copy or a delete: the headers' byte counts from the rows as they
// are now, and the panes.
void MainWindow::ShowChangedRows() {
  RecountFolderBytes();
  UpdatePaneHeaders();
  RepaintPanes();
}

void MainWindow::UpdateAfterCopy(int row, int sourceSide, bool contentCopied) {
  const int entry = RowToEntry(row);
  if (entry < 0 || (sourceSide != 1 && sourceSide != 2)) {
    ShowChangedRows();
    return;
  }
  const int targetSide = OtherSide(sourceSide);
  const ViewEntry* source = Entries[sourceSide][entry];
  ViewEntry* target = Entries[targetSide][entry];
  if (target->Filler || source->Filler) return;
  if (!contentCopied) return UpdateAfterAttributeCopy(row, targetSide);
  target->Time = source->Time;
  target->Attr = source->Attr;
  target->Size = source->Size;
  target->Status = esOK;
  const bool counted = GetEntryMark(entry) != kMarkNotCompared;
  SetEntryMark(entry, 0);
  const std::string sourceName = GetEntryNameByIndex(sourceSide, entry);
  if (GetEntryNameByIndex(targetSide, entry) != sourceName) {
    const auto slash = sourceName.rfind('/');
    RenameEntry(targetSide, row,
                slash == std::string::npos ? sourceName : sourceName.substr(slash + 1));
  }
  if (RowHasDifference(row)) {
    SetEntryDiffFlag(entry, false);
    Entries[1][entry]->Differs = Entries[2][entry]->Differs = 0;
    if (counted) Session_->DiffCount = std::max(Session_->DiffCount - 1, 0);
    if (FolderWindows_) FolderWindows_->SetDiffCount(Session_->DiffCount);
  }
  // Folders that were missing on the target side exist now.
  for (int p = target->Parent; p >= 0 && p < entry;) {
    ViewEntry* parent = Entries[targetSide][p];
    if (parent->Status != esPathNotFound) break;
    parent->Status = esFolder;
    p = parent->Parent >= p ? -1 : parent->Parent;
  }
}

// Only dates and attributes went over: the target keeps its content (and a
// target link keeps the file it points to as it was), so the row shows the
// target as a listing finds it now, and it is identical only where the two
// contents were the same before and the times and attributes agree now.
void MainWindow::UpdateAfterAttributeCopy(int row, int targetSide) {
  const int entry = RowToEntry(row);
  const ViewEntry* source = Entries[OtherSide(targetSide)][entry];
  ViewEntry* target = Entries[targetSide][entry];
  DirEntry now;
  int err = 0;
  if (StatPath(RowPath(targetSide, row), now, err)) {
    target->Time = now.Time;
    target->Attr = now.Attr;
    target->Size = now.Size;
  }
  const bool wasDifferent = Entries[1][entry]->Differs || Entries[2][entry]->Differs;
  const std::uint8_t mark = GetEntryMark(entry);
  const bool linkPair = ((source->Attr | target->Attr) & ffAttrLink) != 0;
  const bool sameContent = !linkPair && source->Size == target->Size &&
                           (!wasDifferent || mark == kMarkTime || mark == kMarkAttr);
  if (!sameContent) return;  // still as different as before
  const bool timeDiffers = CompareFileTimes(target->Time, source->Time) != 0;
  const bool attrDiffers = (Settings.FolderAttributeMask & source->Attr) !=
                           (Settings.FolderAttributeMask & target->Attr);
  SetEntryMark(entry, timeDiffers ? kMarkTime : attrDiffers ? kMarkAttr : 0);
  const bool differs = (timeDiffers && Settings.FolderCompareTimes) || attrDiffers;
  if (differs == wasDifferent) return;
  SetEntryDiffFlag(entry, differs);
  if (!differs) Entries[1][entry]->Differs = Entries[2][entry]->Differs = 0;
  Session_->DiffCount = std::max(Session_->DiffCount + (differs ? 1 : -1), 0);
  if (FolderWindows_) FolderWindows_->SetDiffCount(Session_->DiffCount);
}

void MainWindow::ClosePair() {
  if (GetDisplayMode() == DisplayMode::Folder || Busy) return;
  if (!AskSaveModified()) return;
  for (int side = 1; side <= 2; ++side) {
    if (ImageLoaded[side]) ClearImagePane(side, true);
    ClearPane(side, true);
    Session().SetSideFile(side, "", "");
  }
  Session_->DiffCount = Session_->PrevDiffCount;
  if (FileViewMode) {
    FileViewMode = false;
    MiddleStrip->setVisible(true);
  }
  LeftOpenError->hide();
  RightOpenError->hide();
  // The folder rows are as the user left them (open folders, filter, the
  // pair's row): only a new folder result builds them anew.
  RowMapDirty = false;
  SetDisplayMode(DisplayMode::Folder);
  EnableUI();
  UpdateScrollRange();  // the folder view's page, not the file view's
  if (CurrentRowFolder >= FolderRowCount) CurrentRowFolder = -1;
  if (CurrentRowFolder >= 0) ScrollIntoView(CurrentRowFolder);
  RefreshAll();
}

void MainWindow::CopyToOtherSide() {
  SetCompareToMode(2);
  const DisplayMode mode = GetDisplayMode();
  if (mode == DisplayMode::Folder)
    CopySelectedFiles();
  else if (mode == DisplayMode::Text)
    CopyLinesToOtherPane();
  RestoreFocus();
}

void MainWindow::CopyLinesToOtherPane() {
  const int source = ActiveSideFile;
  const int target = OtherSide(source);
  if (Settings.TextReadOnly || HexPair || HexRows[1] || HexRows[2] || FileViewMode ||
      CountSelected(false) == 0)
    return;
  const QString question = source == 1
                               ? "Copy the selected line(s) from left pane into right pane?"
                               : "Copy the selected line(s) from right pane into left pane?";
  if (QMessageBox::question(this, " Velloran ", question) != QMessageBox::Yes) return;
  // The current line stays current where it still stands: a source line
  // always does, a target line only when its row is not copied over.
  int lineSide = source;
  const ViewEntry* currentLine = CurrentLine(lineSide);
  if (lineSide != source && LineSel[source][LineRowMap[Session_->CurrentRowFile]])
    currentLine = nullptr;
  for (int slot = 0; slot < LineCount; ++slot) {
    if (!LineSel[source][slot]) continue;
    LineSel[source][slot] = 0;
    ViewEntry*& from = Lines[source][slot];
    ViewEntry*& to = Lines[target][slot];
    if (!from->Filler && !to->Filler && from->Text == to->Text) continue;
    if (from->Filler) {
      FreeViewEntry(to);
      to = FillerRec;
    } else {
      if (to->Filler) to = NewViewEntry();
      to->Text = from->Text;
      from->Differs = 0;
    }
    Modified[target] = true;
  }
  // The target's lines are numbered anew; the fillers leave both sides
  // (each in one pass) and the compare lines the sides up again.
  int number = 0;
  for (int slot = 0; slot < LineCount; ++slot)
    if (!Lines[target][slot]->Filler) Lines[target][slot]->Number = ++number;
  FreeLineMarkup();
  RemoveFillerLines(1);
  RemoveFillerLines(2);
  LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  (target == 1 ? LeftImagePanel : RightImagePanel)->hide();
  // The compare starts the filter from the settings; the view keeps its own,
  // as its caption and filter button say.
  const ViewFilter filter = TextFilter;
  CompareLoadedLinesAgain();
  TextFilter = filter;
  BuildLineRowMap(filter);
  FollowLineAfterRowsChanged(lineSide, currentLine);
  RefreshAll();
}

void MainWindow::FollowLineAfterRowsChanged(int side, const ViewEntry* line) {
  const int row = RowOfRecord(side, line);
  SetCurrentRow(row);
  Session_->CurrentDiff = row;
  DiffSelected = false;
  ClearLineEditors();
  if (row < 0) return;
  ScrollIntoView(row);
  ShowRowInEditors(row);
}

void MainWindow::ChoosePaneFont() {
  // Not the native dialog: the Apply button shows a font in the panes while
  // the dialog stays open.
  // Opened from the settings dialog, it returns to it.
  QFontDialog dialog(DialogOwner());
  SetUpGridFontDialog(dialog, " Select Display Font ", PaneFont_);
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
    connect(apply, &QPushButton::clicked, this,
            [this, &dialog] { ApplyChosenFont(dialog.currentFont()); });
  }
  if (dialog.exec() == QDialog::Accepted) ApplyChosenFont(dialog.selectedFont());
}

void MainWindow::ApplyChosenFont(const QFont& font) {
  Settings.PaneFont = FontData(font);
  ApplyPaneFont();
  LayoutVertical(GetDisplayMode());
  LayoutPanes(GetDisplayMode());
  FirstPrintPage = true;
  RefreshAll();
}

void MainWindow::ChoosePrinterFont() {
  QFontDialog dialog(DialogOwner());
  SetUpGridFontDialog(dialog, " Select Printer Font ", FontOf(Settings.PrintFont));
  if (dialog.exec() == QDialog::Accepted) Settings.PrintFont = FontData(dialog.selectedFont());
  FirstPrintPage = true;
}

void MainWindow::RestoreFocus() {
  if (VerticalScrollBar->isVisible() && VerticalScrollBar->isEnabled())
    VerticalScrollBar->setFocus();
  else if (isVisible())
    setFocus();
}

void MainWindow::UpdateUIState() {
  if (!EditMenu) return;
  UpdateLineEditors();
  const DisplayMode mode = GetDisplayMode();
  const bool rowsShown = ShowsRows(mode) && RowCountOfView() > 0;
  const int selected = ShowsRows(mode) ? CountSelected(false) : 0;
  EditMenu->setEnabled(mode != DisplayMode::Picture);
  // The captions say what the commands act on, before the submenus open.
  SelectDifferentMenu->setTitle(mode == DisplayMode::Folder ? "Select all newer files"
                                                            : "Select all different lines");
  SelectOrphansMenu->setTitle(mode == DisplayMode::Folder ? "Select all orphaned files"
                                                          : "Select all additional lines");
  NavigationMenu->setEnabled(mode != DisplayMode::Picture);
  CopyAction->setEnabled(selected > 0);
  FindAction->setEnabled(rowsShown);
  FindNextAction->setEnabled(rowsShown && !FindText.empty());
  InvertSelectionAction->setEnabled(rowsShown);
  // Stepping between differences needs a row that differs and one that
  // does not; in the folder view only while all rows are shown.
  const int rows = RowCountOfView();
  bool nav = false;
  if (mode == DisplayMode::Folder)
    nav = Session_->DiffCount > 0 && Session_->DiffCount < EntryCount && FolderFilter == vfAll;
  else if (ShowsFileLines(mode))
    nav = Session_->DiffCount > 0 && Session_->DiffCount < rows && !FileViewMode;
  NextDifferenceAction->setEnabled(nav);
  PreviousDifferenceAction->setEnabled(nav);
  GoToLineAction->setEnabled(ShowsFileLines(mode));
  UpdateToolBarState();
  UpdateHeadButtons();
  PlaceTitlePicture();
}
