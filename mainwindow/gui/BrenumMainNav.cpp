// Moving through the compare: next and previous difference, find, go to
// line, scrolling to a row and the keys of the form.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>

#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "mainwindow/FindText.h"
#include "mainwindow/KeyCommands.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/FindDlg.h"
#include "mainwindow/gui/GotoLine.h"

// Folder view and file views each keep their own current row, picked by FolderView; rows count
// from 0 and -1 means none, while TopRow counts from 1.
int TF_Main::CurrentRow() const { return FolderView ? CurrentRowFolder : CurrentRowFile; }

void TF_Main::SetCurrentRow(int row) { (FolderView ? CurrentRowFolder : CurrentRowFile) = row; }

namespace {

// Sets the active side of whichever view FolderView names, the same split that CurrentRow and
// SetCurrentRow make for the row.
void SetActiveSide(TF_Main& w, int side) {
  (FolderView ? w.ActiveSideFolder : w.ActiveSideFile) = side;
}

}  // namespace

void TF_Main::BB_DIFNEXTClick(bool fromUser) {
  if (!ShowsRows(GetDisplayMode())) return;
  // With no current row the search starts at the page's top row as a 0-based index: a top row of 1
  // gives 0.
  const int start = CurrentRow() >= 0 ? CurrentRow() : TopRow() - 1;
  const int rowsBefore = RowCountOfView();
  const TDiffBlock block = FindNextDifference(start, fromUser);
  // Finding a difference can open folders and add rows, so the scroll range is brought up to date
  // before the block is scrolled to.
  if (RowCountOfView() != rowsBefore) UpdateScrollRange();  // folders were opened
  if (block.Found()) {
    SelectDiffBlock(block);
    SetActiveSide(*this, block.Side);
    // Scrolls first so that the scroll bar set inside ShowCurrentRow already shows the new top
    // row.
    ScrollIntoView(block.First);
    CurrentDiff = block.First;
    DiffSelected = true;
    ShowCurrentRow(block.First);
  }
  // Only a call made on the user's behalf restores the focus.
  if (fromUser) RestoreFocus();
}

// Shared tail of the moves: the row becomes current and the line editors show it, then the scroll
// bar, selection, status line and command states follow in that order.
void TF_Main::ShowCurrentRow(int row) {
  SetCurrentRow(row);
  ShowRowInEditors(row);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateStatusBar();
  UpdateUIState();
}

void TF_Main::BB_DIFPREVClick() {
  if (!ShowsRows(GetDisplayMode())) return;
  // Side 1 becomes active first and stays so when no difference is found; a found block then sets
  // its own side.
  SetActiveSide(*this, 1);
  // With no current row the search starts just below the page: top row 1 with 30 rows a page gives
  // the 0-based index 30.
  const int start = CurrentRow() >= 0 ? CurrentRow() : TopRow() + PageRows - 1;
  const TDiffBlock block = FindPreviousDifference(start);
  if (block.Found()) {
    // Unlike the next-difference step, this one leaves DiffSelected as it was before
    // SelectDiffBlock ran.
    const bool selected = DiffSelected;
    SelectDiffBlock(block);
    DiffSelected = selected;
    SetActiveSide(*this, block.Side);
    ScrollIntoView(block.First);
    // The anchor follows the block shown: the line editors show its first
    // row and must write into that row, not into the block left behind.
    CurrentDiff = block.First;
    ShowCurrentRow(block.First);
  }
  // The focus is restored whether or not a difference was found.
  RestoreFocus();
}

void TF_Main::Find1Click() {
  // The dialog is made on first use and kept; its callbacks run the search and record that it
  // closed, which SearchText uses to place its messages.
  if (!FindDialog1) {
    FindDialog1 = new TFindDialog(this);
    FindDialog1->OnFind = [this] { FindDialog1Find(); };
    FindDialog1->OnClose = [this] { FindDialogOpen = false; };
  }
  FindDialog1->E_Text->setText(QString::fromStdString(FindText));
  FindDialog1->E_Text->selectAll();
  FindRow = -1;
  FindDialogOpen = true;
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TF_Main::FindDialog1Find() {
  // Only the first 255 characters of the text are kept.
  FindText = FindDialog1->E_Text->text().left(255).toStdString();
  UpdateUIState();  // F3 searches for the new text, found or not
  SearchFromSelection();
}

void TF_Main::FindNext1Click() {
  SearchFromSelection();
  RestoreFocus();
}

// A search goes on from the row the user selected last (the last hit stays
// selected), or from the top of the page when nothing is selected.
void TF_Main::SearchFromSelection() {
  // Example: the last hit on row 12 is still selected, so the search starts at row 13; with
  // nothing selected it starts at the page's top row as a 0-based index.
  const int first = FirstSelectedRow();
  FindRow = first >= 0 ? first + 1 : TopRow() - 1;
  SearchText();
}

void TF_Main::SearchText() {
  // An empty search text, or a view without rows, ends the search with no message.
  if (FindText.empty() || !ShowsRows(GetDisplayMode())) return;
  ClearSelection(3);
  // Before the dialog was ever opened the default options apply.
  const TFindOptions options = FindDialog1 ? FindDialog1->Options() : TFindOptions{};
  const int rowsBefore = RowCountOfView();
  const TFindHit hit = SearchRows(FindText, FindRow, options, !FileViewMode);
  // As with differences, a search can add rows to the view, so the scroll range follows.
  if (RowCountOfView() != rowsBefore) UpdateScrollRange();
  if (!hit.Found()) {
    RefreshSelection(true);
    QApplication::beep();
    // The message is parented to the dialog while it is open, and afterwards the focus goes back
    // to the dialog, else RestoreFocus decides.
    QMessageBox::information(FindDialogOpen ? static_cast<QWidget*>(FindDialog1) : this,
                             " Velloran ", QString::fromStdString(NotFoundMessage(FindText)));
    if (FindDialogOpen)
      FindDialog1->activateWindow();
    else
      RestoreFocus();
    return;
  }
  SetActiveSide(*this, hit.Side);
  ScrollIntoView(hit.Row);
  // FindRow points past the hit, and the hit stays selected so the next search from the selection
  // also starts past it.
  FindRow = hit.Row + 1;
  SetRowSelected(hit.Side, hit.Row, true);
  CurrentDiff = hit.Row;
  SetCurrentRow(hit.Row);
  ShowRowInEditors(hit.Row);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateStatusBar();
  UpdateUIState();
}

void TF_Main::GotoLine1Click() {
  const DisplayMode mode = GetDisplayMode();
  if (!ShowsRows(mode)) return;
  if (!fGotoLine) fGotoLine = new TfGotoLine(this);
  const bool folder = mode == DisplayMode::Folder;
  // In the folder view both sides go up to the folder row count; in file views each side goes up
  // to its own last line number.
  const int leftMax = folder ? FolderRowCount : LastLineNumber(1);
  const int rightMax = folder ? FolderRowCount : LastLineNumber(2);
  // Where the user left it last time, else just inside the left header.
  const QPoint at = GetDialogPosition(*fGotoLine);
  const int number = fGotoLine->Execute(at, leftMax, folder || !FileViewMode, rightMax);
  GotoLineNumber(fGotoLine->ChosenSide(), number);
}

void TF_Main::GotoLineNumber(int side, int number) {
  // Numbers below 1, sides other than 1 and 2, and numbers with no row in the view change nothing.
  if (number < 1 || (side != 1 && side != 2)) return;
  const int row = RowOfLineNumber(side, number);
  if (row < 0) return;
  SetActiveSide(*this, side);
  // Only the chosen side keeps a selection.
  ClearSelection(OtherSide(side));
  ScrollIntoView(row);
  SelectRows(side, false, false, row, CurrentDiff);
  ShowCurrentRow(row);
}

void TF_Main::SetPairFromRow(int row) {
  const TPairPaths p = PairFromRow(row);
  // Both sides take the folder and name of this folder-result row.
  for (int side = 1; side <= 2; ++side) Session().SetSideFile(side, p.Folder[side], p.Name[side]);
}

void TF_Main::NextPrevFile(bool down) {
  // Does nothing while a command or compare runs, or when no folder row is current.
  if (CommandBusy || Busy || CurrentRowFolder < 0) return;
  // Another pair replaces the lines: an edited pane is saved or dropped first.
  if (!AskSaveModified()) return;
  // CommandBusy blocks other commands until the new pair is set; it is cleared again before the
  // compare starts.
  CommandBusy = true;
  const int side = ActiveSideFolder;
  const bool shown = FolderView;
  // SetRowSelected works on the rows FolderView names, so it is pointed at the folder rows for the
  // call and then set back.
  FolderView = true;  // the folder result's rows, whatever view is shown
  SetRowSelected(side, CurrentRowFolder, false);
  FolderView = shown;
  const int row = NextFileRow(CurrentRowFolder, down);
  // With no file in that direction the current folder row becomes 0 and no compare runs.
  if (row < 0) {
    CurrentRowFolder = 0;
    CommandBusy = false;
    return;
  }
  CurrentRowFolder = row;
  FolderView = true;
  SetRowSelected(side, row, true);
  FolderView = shown;
  SetPairFromRow(row);
  // The new pair starts out of HEX mode.
  HexMode = false;
  CommandBusy = false;
  CompareFilePair(true);
}

void TF_Main::ExpandToDeepest() {
  if (!FolderView) return;
  ExpandAllFolders();
  // deepest ends as the highest level of any folder row; the target is the first row one level
  // below it. Example: folders at levels 0 to 2 select the first row of level 3; with no folders
  // it is the first row of level 0; with no row at that level nothing is selected or scrolled.
  int deepest = -1;
  for (int row = 0; row < FolderRowCount; ++row)
    if (GetRowFolderState(row) != fsNotFolder) deepest = std::max(deepest, GetRowLevel(row));
  for (int row = 0; row < FolderRowCount; ++row) {
    if (GetRowLevel(row) != deepest + 1) continue;
    ClearSelection(3);
    SelectRows(GetActiveSide(), false, false, row, CurrentDiff);
    CurrentRowFolder = row;
    ScrollIntoView(row);
    break;
  }
  UpdateScrollRange();
  RefreshSelection(true);
}

bool TF_Main::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Returns false only for keys with no command, leaving them to the caller; every mapped key is
  // consumed.
  const TKeyCommand command = KeyCommand(key, modifiers & Qt::ControlModifier);
  if (command == TKeyCommand::None) return false;
  // Esc stops long work, which is exactly when the commands are disabled.
  if (command == TKeyCommand::Abort) {
    AbortRequested = true;
    Session().AbortRequested = true;
    return true;
  }
  // A mapped key is consumed without effect while the menu bar is disabled.
  if (!menuBar()->isEnabled()) return true;  // busy: the keys wait
  // A page step keeps one row of the old page in view and is at least 1: 30 rows a page scroll by
  // 29.
  const int page = std::max(PageRows - 1, 1);
  switch (command) {
    case TKeyCommand::NextDifference:
      if (NextDifference1->isEnabled()) BB_DIFNEXTClick(true);
      break;
    case TKeyCommand::PreviousDifference:
      if (PrevDifference1->isEnabled()) BB_DIFPREVClick();
      break;
    case TKeyCommand::CenterSplitter:
      Center1Click();
      break;
    case TKeyCommand::LastPage:
      // The top that puts the last row at the page's bottom: 100 rows at 30 a page give 71;
      // SetTopRow clamps anything below 1.
      ScrollTopTo(RowCountOfView() - PageRows + 1);
      break;
    case TKeyCommand::FirstPage:
      ScrollTopTo(1);
      break;
    case TKeyCommand::PageDown:
      ScrollTopTo(TopRow() + page);
      break;
    case TKeyCommand::PageUp:
      ScrollTopTo(TopRow() - page);
      break;
    case TKeyCommand::LineDown:
      ScrollTopTo(TopRow() + 1);
      break;
    case TKeyCommand::LineUp:
      ScrollTopTo(TopRow() - 1);
      break;
    case TKeyCommand::SelectAll:
      SelectRowsCmd(GetActiveSide(), 0);
      break;
    case TKeyCommand::ExpandToDeepest:
      ExpandToDeepest();
      break;
    default:
      break;
  }
  return true;
}
