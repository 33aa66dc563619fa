// Moving through the compare: next and previous difference, find, go to
// line, scrolling to a row and the keys of the form.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>

#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FindText.h"
#include "mainwindow/KeyCommands.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/FindDialog.h"
#include "mainwindow/gui/GoToLineDialog.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"

int MainWindow::CurrentRow() const {
  return FolderView ? CurrentRowFolder : Session_->CurrentRowFile;
}

void MainWindow::SetCurrentRow(int row) {
  (FolderView ? CurrentRowFolder : Session_->CurrentRowFile) = row;
}

void MainWindow::SetActiveSide(int side) {
  (FolderView ? ActiveSideFolder : ActiveSideFile) = side;
}

void MainWindow::GoToNextDifference(bool fromUser) {
  if (!ShowsRows(GetDisplayMode())) return;
  const int start = CurrentRow() >= 0 ? CurrentRow() : TopRow() - 1;
  const int rowsBefore = RowCountOfView();
  const DiffBlock block = FindNextDifference(start, fromUser);
  if (RowCountOfView() != rowsBefore) UpdateScrollRange();  // folders were opened
  if (block.Found()) {
    SelectDiffBlock(block);
    SetActiveSide(block.Side);
    ScrollIntoView(block.First);
    Session_->CurrentDiff = block.First;
    DiffSelected = true;
    ShowCurrentRow(block.First);
  }
  if (fromUser) RestoreFocus();
}

void MainWindow::ShowCurrentRow(int row) {
  SetCurrentRow(row);
  ShowRowInEditors(row);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateStatusBar();
  UpdateUIState();
}

void MainWindow::GoToPreviousDifference() {
  if (!ShowsRows(GetDisplayMode())) return;
  SetActiveSide(1);
  const int start = CurrentRow() >= 0 ? CurrentRow() : TopRow() + PageRows - 1;
  const DiffBlock block = FindPreviousDifference(start);
  if (block.Found()) {
    const bool selected = DiffSelected;
    SelectDiffBlock(block);
    DiffSelected = selected;
    SetActiveSide(block.Side);
    ScrollIntoView(block.First);
    // The anchor follows the block shown: the line editors show its first
    // row and must write into that row, not into the block left behind.
    Session_->CurrentDiff = block.First;
    ShowCurrentRow(block.First);
  }
  RestoreFocus();
}

void MainWindow::OpenFindDialog() {
  if (!FindWindow) {
    FindWindow = new FindDialog(this);
    FindWindow->setObjectName("FindWindow");
    FindWindow->OnFind = [this] { FindFromDialog(); };
    FindWindow->OnClose = [this] { FindDialogOpen = false; };
  }
  FindWindow->SearchTextEdit->setText(QString::fromStdString(FindText));
  FindWindow->SearchTextEdit->selectAll();
  FindRow = -1;
  FindDialogOpen = true;
  FindWindow->show();
  FindWindow->raise();
  FindWindow->activateWindow();
}

void MainWindow::FindFromDialog() {
  FindText = FindWindow->SearchTextEdit->text().left(255).toStdString();
  UpdateUIState();  // F3 searches for the new text, found or not
  SearchFromSelection();
}

void MainWindow::FindNext() {
  SearchFromSelection();
  RestoreFocus();
}

// A search goes on from the row the user selected last (the last hit stays
// selected), or from the top of the page when nothing is selected.
void MainWindow::SearchFromSelection() {
  const int first = FirstSelectedRow();
  FindRow = first >= 0 ? first + 1 : TopRow() - 1;
  SearchText();
}

void MainWindow::SearchText() {
  if (FindText.empty() || !ShowsRows(GetDisplayMode())) return;
  ClearSelection(3);
  const FindOptions options = FindWindow ? FindWindow->Options() : FindOptions{};
  const int rowsBefore = RowCountOfView();
  const FindHit hit = SearchRows(FindText, FindRow, options, !FileViewMode);
  if (RowCountOfView() != rowsBefore) UpdateScrollRange();
  if (!hit.Found()) {
    // The search cleared the selection: the status line and commands say so.
    RefreshSelection(true);
    UpdateStatusBar();
    UpdateUIState();
    QApplication::beep();
    QMessageBox::information(FindDialogOpen ? static_cast<QWidget*>(FindWindow) : this,
                             " Velloran ", QString::fromStdString(NotFoundMessage(FindText)));
    if (FindDialogOpen)
      FindWindow->activateWindow();
    else
      RestoreFocus();
    return;
  }
  SetActiveSide(hit.Side);
  ScrollIntoView(hit.Row);
  FindRow = hit.Row + 1;
  SetRowSelected(hit.Side, hit.Row, true);
  Session_->CurrentDiff = hit.Row;
  SetCurrentRow(hit.Row);
  ShowRowInEditors(hit.Row);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateStatusBar();
  UpdateUIState();
}

void MainWindow::OpenGoToLineDialog() {
  const DisplayMode mode = GetDisplayMode();
  if (!ShowsRows(mode)) return;
  if (!GoToLineWindow) {
    GoToLineWindow = new GoToLineDialog(this);
    GoToLineWindow->setObjectName("GoToLineWindow");
  }
  const bool folder = mode == DisplayMode::Folder;
  const int leftMax = folder ? FolderRowCount : LastLineNumber(1);
  const int rightMax = folder ? FolderRowCount : LastLineNumber(2);
  // Where the user left it last time, else just inside the left header.
  const QPoint at = GetDialogPosition(*GoToLineWindow);
  const int number = GoToLineWindow->Execute(at, leftMax, folder || !FileViewMode, rightMax);
  GotoLineNumber(GoToLineWindow->ChosenSide(), number);
}

void MainWindow::GotoLineNumber(int side, int number) {
  if (number < 1 || (side != 1 && side != 2)) return;
  const int row = RowOfLineNumber(side, number);
  if (row < 0) return;
  SetActiveSide(side);
  ClearSelection(OtherSide(side));
  ScrollIntoView(row);
  SelectRows(side, false, false, row, Session_->CurrentDiff);
  ShowCurrentRow(row);
}

void MainWindow::SetPairFromRow(int row) {
  const PairPaths p = PairFromRow(row);
  for (int side = 1; side <= 2; ++side) Session().SetSideFile(side, p.Folder[side], p.Name[side]);
}

void MainWindow::NextPrevFile(bool down) {
  if (CommandBusy || Busy || CurrentRowFolder < 0) return;
  // Another pair replaces the lines: an edited pane is saved or dropped first.
  if (!AskSaveModified()) return;
  CommandBusy = true;
  const int side = ActiveSideFolder;
  const bool shown = FolderView;
  FolderView = true;  // the folder result's rows, whatever view is shown
  SetRowSelected(side, CurrentRowFolder, false);
  FolderView = shown;
  const int row = NextFileRow(CurrentRowFolder, down);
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
  Session_->HexMode = false;
  CommandBusy = false;
  CompareFilePair(true);
}

void MainWindow::ExpandToDeepest() {
  if (!FolderView) return;
  ExpandAllFolders();
  int deepest = -1;
  for (int row = 0; row < FolderRowCount; ++row)
    if (GetRowFolderState(row) != fsNotFolder) deepest = std::max(deepest, GetRowLevel(row));
  for (int row = 0; row < FolderRowCount; ++row) {
    if (GetRowLevel(row) != deepest + 1) continue;
    ClearSelection(3);
    SelectRows(GetActiveSide(), false, false, row, Session_->CurrentDiff);
    CurrentRowFolder = row;
    ScrollIntoView(row);
    break;
  }
  UpdateScrollRange();
  RefreshSelection(true);
}

bool MainWindow::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  const KeyAction command = KeyCommand(key, modifiers & Qt::ControlModifier);
  if (command == KeyAction::None) return false;
  // Esc stops long work, which is exactly when the commands are disabled.
  if (command == KeyAction::Abort) {
    // Esc also puts away a row's hover text, as any tip.
    if (HoverWindow) HoverWindow->HideHoverText();
    StopRequested = true;
    Session().AbortRequested = true;
    return true;
  }
  if (!menuBar()->isEnabled()) return true;  // busy: the keys wait
  const int page = std::max(PageRows - 1, 1);
  switch (command) {
    case KeyAction::NextDifference:
      if (NextDifferenceAction->isEnabled()) GoToNextDifference(true);
      break;
    case KeyAction::PreviousDifference:
      if (PreviousDifferenceAction->isEnabled()) GoToPreviousDifference();
      break;
    case KeyAction::CenterSplitter:
      CenterDivider();
      break;
    case KeyAction::LastPage:
      ScrollToRow(std::max(RowCountOfView() - PageRows + 1, 1));
      break;
    case KeyAction::FirstPage:
      ScrollToRow(1);
      break;
    case KeyAction::PageDown:
      ScrollTopTo(TopRow() + page);
      break;
    case KeyAction::PageUp:
      ScrollTopTo(TopRow() - page);
      break;
    case KeyAction::LineDown:
      ScrollTopTo(TopRow() + 1);
      break;
    case KeyAction::LineUp:
      ScrollTopTo(TopRow() - 1);
      break;
    case KeyAction::SelectAll:
      SelectRowsCmd(GetActiveSide(), 0);
      break;
    case KeyAction::ExpandToDeepest:
      ExpandToDeepest();
      break;
    default:
      break;
  }
  return true;
}
