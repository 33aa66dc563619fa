// The main window's view state: display modes, row filters, scrolling and
// the enabling of the user interface during long work.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "foldercompare/gui/FolderWindows.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/FCDataText.h"
#include "foundation/Settings.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/ViewFilters.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/ToolBarIcons.h"

namespace {

// Longest line of the sides shown, in characters.
int LongestLine() {
  // Negative lengths count as 0; the right side counts only in compare mode, not in file view
  // mode.
  int longest = std::max(MaxLineLen[1], 0);
  if (!FileViewMode) longest = std::max(longest, MaxLineLen[2]);
  return longest;
}

}  // namespace

DisplayMode TF_Main::GetDisplayMode() const { return CurrentDisplayMode; }

void TF_Main::SetDisplayMode(DisplayMode mode) {
  // PrevDisplayMode lets the picture case hide the open-error panels only when the view is
  // entered.
  PrevDisplayMode = CurrentDisplayMode;
  // A pending new result resets the target view's filters from the settings and rebuilds its row
  // map; the text and hex views both reset the hex filter.
  if (RowMapDirty) {
    // A new result: the view's filter starts from the settings again.
    if (mode == DisplayMode::Folder) FolderFilter = Settings.FCDifOnly ? vfDiff : vfAll;
    if (mode == DisplayMode::Text) TextFilter = Settings.TCDifOnly ? vfDiff : vfAll;
    if (ShowsFileLines(mode)) HexFilter = Settings.BCDifOnly ? vfDiff : vfAll;
    if (mode == DisplayMode::Folder) {
      FolderView = true;
      BuildFolderRowMap();
    } else if (ShowsFileLines(mode)) {
      FolderView = false;
      BuildLineRowMap(mode == DisplayMode::Text ? TextFilter : HexFilter);
    }
  }
  // While a filter is on the filter button offers all rows; with all rows
  // shown it offers the different ones, or the filter a click just left.
  if (FilterOfMode(mode) != vfAll)
    FilterOnButton = vfAll;
  else if (RowMapDirty || FilterOnButton == vfAll)
    FilterOnButton = vfDiff;
  CurrentDisplayMode = mode;
  switch (mode) {
    case DisplayMode::Folder:
      FolderView = true;
      HexPair = false;
      HexMode = false;
      // Without folder windows the difference count is 0.
      DiffCount = FolderWindows_ ? FolderWindows_->DiffCount() : 0;
      HScrollPos = 1;
      HScrollNeeded = !TreeMode || Settings.FCHScroll;
      LayoutVertical(DisplayMode::Folder);
      LayoutPanes(DisplayMode::Folder);
      break;
    case DisplayMode::Text:
    case DisplayMode::Hex:
      FolderView = false;
      // File views start with no current row.
      CurrentRowFile = -1;
      HScrollPos = 1;
      // Only the hex view sets HScrollNeeded here; for text, CheckHorzScroll below decides.
      if (mode == DisplayMode::Hex) HScrollNeeded = !TreeMode;
      LayoutVertical(mode);
      LayoutPanes(mode);
      CheckHorzScroll();
      break;
    case DisplayMode::Picture:
      FolderView = false;
      if (PrevDisplayMode != DisplayMode::Picture) {
        M_LOpenErr->hide();
        M_ROpenErr->hide();
      }
      HScrollNeeded = true;
      // In the picture view HScrollPos holds the zoom in percent, as OnHScroll and WheelOnPanes
      // use it; below 1 it starts at 100.
      if (HScrollPos < 1) HScrollPos = 100;
      LayoutVertical(DisplayMode::Picture);
      LayoutPanes(DisplayMode::Picture);
      PlaceImagePanels(false);
      break;
    default:
      break;
  }
  // Cleared only after the switch, so the filter button rule above still sees a new result.
  RowMapDirty = false;
  UpdateScrollRange();
  UpdateWindowCaption();
  UpdateViewModeAction();
  RefreshLineEditors();
  UpdateStatusBar();
}

void TF_Main::RefreshLineEditors() {
  // Whatever the editors showed belongs to rows that may be gone.
  ClearLineEditors();
  const int row = CurrentRow();
  // Only views with rows and a current row show a row again.
  if (ShowsRows(GetDisplayMode()) && row >= 0) ShowRowInEditors(row);
}

void TF_Main::UpdateViewModeAction() {
  const DisplayMode mode = GetDisplayMode();
  if (mode == DisplayMode::Folder) {
    SetToolImage(TB_VIEWMODE, Settings.FCTreeView ? 17 : 16);
    SetToolHint(TB_VIEWMODE,
                Settings.FCTreeView ? " Switch to list view " : " Switch to tree view ");
    TB_VIEWMODE->setEnabled(true);
    return;
  }
  SetToolImage(TB_VIEWMODE, FileViewMode ? 18 : 2);
  SetToolHint(TB_VIEWMODE,
              FileViewMode ? " Switch to file compare mode " : " Switch to file view mode ");
  // In file views the button needs a view, a left file and all rows shown.
  TB_VIEWMODE->setEnabled(mode != DisplayMode::Empty && !FileName[1].empty() &&
                          FilterOfMode(mode) == vfAll);
}

void TF_Main::BB_VIEWMODEClick() {
  // Ignored while another command or a compare runs.
  if (CommandBusy || Busy) return;
  // In a file view an edited right pane is saved or dropped before the mode changes; a refusal
  // cancels the switch.
  if (!FolderView && GetDisplayMode() != DisplayMode::Empty && Modified[2] && !AskSaveModified())
    return;
  CommandBusy = true;
  if (FolderView) {
    SetCompareToMode(2);
    Settings.FCTreeView = !Settings.FCTreeView;
    // The current row is kept by its entry, not its index, because rebuilding the map renumbers
    // the rows; if the entry has no row in the new map, no row is current.
    const int entry = CurrentRowFolder >= 0 ? RowToEntry(CurrentRowFolder) : -1;
    BuildFolderRowMap();
    if (TreeMode && Settings.FCAutoExpand) ExpandAllFolders();
    HScrollNeeded = !TreeMode || Settings.FCHScroll;
    LayoutPanes(DisplayMode::Folder);
    CurrentRowFolder = -1;
    for (int row = 0; entry >= 0 && row < FolderRowCount; ++row) {
      if (FolderRowMap[row] != entry) continue;
      CurrentRowFolder = row;
      ScrollIntoView(row);
      break;
    }
  } else if (GetDisplayMode() != DisplayMode::Empty) {
    FileViewMode = !FileViewMode;
    ApplyFileViewMode();
    // Fillers come and go: the rows are numbered anew.
    AnchorAtFirstSelected();
    // Back in compare mode, a right side that could not be opened (size -1) and has an error text
    // shows that text again.
    if (!FileViewMode && FileSize[2] == -1 && !M_ROpenErr->toPlainText().isEmpty()) {
      M_ROpenErr->show();
      P_RImage->show();
    }
    if (!FileViewMode) SelectFirstDifferenceInPlace();
  }
  UpdateViewModeAction();
  RefreshAll();
  CommandBusy = false;
}

void TF_Main::ApplyFileViewMode() {
  ScheduleHistoryStore();
  // The middle strip is shown only in compare mode.
  P_MID->setVisible(!FileViewMode);
  const DisplayMode previous = GetDisplayMode();
  // Passing through Empty and marking the row map dirty makes the later SetDisplayMode(previous)
  // rebuild the view, unless a branch clears the flag first.
  SetDisplayMode(DisplayMode::Empty);
  RowMapDirty = true;
  if (FileViewMode) {
    P_RImage->hide();
    if (previous != DisplayMode::Picture) {
      // The line at the top stays in view while the fillers go.
      const int number = LeftLineNumberOfRow(TopRowPastFillers(TopRowFile));
      FreeLineMarkup();
      RemoveFillerLines(1);
      RemoveFillerLines(2);
      LineCount = SideLineCount[1];
      HScrollPos = 1;
      // The view keeps its filter: reset from the settings it could hide
      // every line of a file that has no differences any more.
      RowMapDirty = false;
      BuildLineRowMap(previous == DisplayMode::Hex ? HexFilter : TextFilter);
      SetDisplayMode(previous);
      TopRowFile = 1;
      // RowOfLeftLineNumber gives 0 when the line has no row, and the view then stays at the top.
      if (const int row = RowOfLeftLineNumber(number)) SetTopRow(row);
    } else {
      SetDisplayMode(previous);
    }
  } else {
    if (previous != DisplayMode::Picture) {
      // The compare runs again through the session: state goes to the session before the run and
      // is read back after it.
      const int number = LeftLineNumberOfRow(TopRowFile);
      SyncSessionState();
      Session_->RunCompareOrReload(false);
      SyncFromSession();
      // As in file view mode, the filters are kept rather than reset from the settings.
      RowMapDirty = false;
      SetDisplayMode(previous);
      TopRowFile = 1;
      if (const int row = RowOfLeftLineNumber(number)) SetTopRow(row);
    } else {
      // The picture view only shows the right image again, and only when it is loaded.
      if (ImageLoaded[2]) P_RImage->show();
      SetDisplayMode(previous);
    }
  }
  UpdateScrollRange();
}

void TF_Main::SelectFirstDifferenceInPlace() {
  // The view stays at the line the user was reading.
  const TDiffBlock block = FindNextDifference(0, false);
  CurrentDiff = block.First;
  if (!block.Found()) return;
  SelectDiffBlock(block);
  // The caller runs this in a file view, so ActiveSideFile is set directly.
  ActiveSideFile = block.Side;
  DiffSelected = true;
  ShowCurrentRow(block.First);
}

void TF_Main::AnchorAtFirstSelected() {
  // Rows are numbered anew: the current row and the anchor become the first
  // selected row, so that neither a shift-click nor the line editors act on
  // the row that now stands where the old one stood.
  const int first = std::max(FirstSelectedRow(), -1);
  SetCurrentRow(first);
  CurrentDiff = first;
  DiffSelected = false;
  if (first >= 0) {
    ScrollIntoView(first);
    ShowRowInEditors(first);
  } else {
    ClearLineEditors();
  }
}

void TF_Main::ApplyFilter(int filter) {
  const DisplayMode mode = GetDisplayMode();
  // Filter values outside 0 to 4 are ignored as well.
  if (!ShowsRows(mode) || filter < 0 || filter > 4) return;  // images and empty views have no rows
  // Rows the filter hides are no longer selected: no command acts on rows
  // the user cannot see.
  const int previous = FilterOfMode(mode);
  DropSelectionHiddenBy(static_cast<TViewFilter>(filter));
  // Choosing all rows puts the filter just left on the button, any other filter puts all rows
  // there: leaving the different rows for all makes the button offer the different rows again.
  FilterOnButton = filter == vfAll ? previous : vfAll;
  if (mode == DisplayMode::Folder) {
    FolderFilter = static_cast<TViewFilter>(filter);
    BuildFolderRowMap();
    // In a tree every folder is expanded again after the rebuild.
    if (TreeMode) ExpandAllFolders();
  } else {
    (mode == DisplayMode::Text ? TextFilter : HexFilter) = static_cast<TViewFilter>(filter);
    BuildLineRowMap(static_cast<TViewFilter>(filter));
  }
  // Clamps the top row to the new, possibly shorter, row count.
  SetTopRow(TopRow());
  AnchorAtFirstSelected();
  UpdateWindowCaption();
  RefreshAll();
}

void TF_Main::SetFilterMenuCaptions() {
  const DisplayMode mode = GetDisplayMode();
  const auto items = pmDiffView->actions();
  const int current = FilterOfMode(mode);
  // Sets captions and states of the first five items at most; in views without rows every item is
  // enabled.
  for (int i = 0; i < items.size() && i < 5; ++i) {
    items[i]->setText(
        QString::fromLatin1(FilterItemCaption(mode == DisplayMode::Folder, i)).trimmed());
    // Only the "all", "different" and "equal" items of the current filter are disabled.
    items[i]->setEnabled(!ShowsRows(mode) || !(i == current && current <= 2));
  }
}

void TF_Main::UpdateWindowCaption() {
  const DisplayMode mode = GetDisplayMode();
  const int filter = FilterOfMode(mode);
  // With all rows shown the caption carries no filter name.
  if (filter == vfAll) {
    setWindowTitle(" Velloran ");
    return;
  }
  setWindowTitle(QString(" Velloran   -  ") +
                 FilterItemCaption(mode == DisplayMode::Folder, filter));
}

void TF_Main::ResetView() {
  // Both sides lose images and lines, the folder result is dropped, and the current rows, the
  // anchor and the scroll positions go back to their start values.
  for (int side = 1; side <= 2; ++side) {
    ClearImagePane(side, true);
    ClearPane(side, true);
  }
  ClearFolderData();
  CurrentRowFile = CurrentRowFolder = CurrentDiff = -1;
  HexPair = false;
  HScrollPos = 1;
  TopRowFile = TopRowFolder = 1;
  for (QLabel* l : {P_FN1, P_FN2, P_AI1, P_AI2}) l->clear();
  RepaintPanes();
  // Pending events are handled so the cleared panes are painted before the caller goes on.
  QApplication::processEvents();
}

void TF_Main::RefreshAll() {
  DiffBarDirty = true;
  UpdatePaneHeaders();
  const int rows = RowCountOfView();
  // When the page would run past the last row, the top moves up: 40 rows at 30 a page with top 20
  // leave only 21 rows, so the top becomes 11.
  if (rows - TopRow() + 1 < PageRows) SetTopRow(std::max(1, rows - PageRows + 1));
  UpdateScrollRange();
  UpdateStatusBar();
  UpdateUIState();
  RepaintPanes();
}

void TF_Main::DisableUI(bool delayed) {
  if (delayed) {
    // A delayed disable only starts timDelayDisable, which EnableUI stops again.
    timDelayDisable.start();
    return;
  }
  SetCommandsEnabled(false);
}

void TF_Main::EnableUI() {
  timDelayDisable.stop();
  SetCommandsEnabled(true);
  UpdateViewModeAction();
  UpdateUIState();
}

void TF_Main::SetCommandsEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(ToolBar1),
                     static_cast<QWidget*>(P_MID), static_cast<QWidget*>(B_OpenFolderL),
                     static_cast<QWidget*>(B_OpenFolderR), static_cast<QWidget*>(vScrollBar),
                     static_cast<QWidget*>(hScrollBar)})
    w->setEnabled(on);
  for (QToolButton* b : {B_LSelAll, B_LSelNew, B_RSelAll, B_RSelNew, BB_SWAP}) b->setEnabled(on);
}

int TF_Main::GetActiveSide() const { return FolderView ? ActiveSideFolder : ActiveSideFile; }

int TF_Main::RowCountOfView() const { return GetRowCount(); }

int TF_Main::TopRow() const { return FolderView ? TopRowFolder : TopRowFile; }

void TF_Main::SetTopRow(int top) {
  // The top row lies from 1 to the top of the last full page: 100 rows at 30 a page allow 1 to 71;
  // fewer rows than a page allow only 1.
  const int last = std::max(RowCountOfView() - PageRows + 1, 1);
  top = std::clamp(top, 1, last);
  (FolderView ? TopRowFolder : TopRowFile) = top;
}

void TF_Main::ScrollTopTo(int top) {
  const int before = TopRow();
  SetTopRow(top);
  // An unchanged top skips the bar, status line and repaint.
  if (TopRow() == before) return;
  UpdateScrollRange();
  UpdateStatusBar();
  RepaintPanes();
}

void TF_Main::ScrollIntoView(int row) {
  const int top = TopRow();
  // The row is 0-based and TopRow 1-based: the row is already visible when row+1 lies between top
  // and top+PageRows-1.
  if (row + 1 >= top && row + 1 < top + PageRows) return;
  // Otherwise it goes max(5, PageRows/2) rows below the top: row 99 at 30 a page gives top 85,
  // which SetTopRow then clamps.
  SetTopRow(row + 1 - std::max(5, PageRows / 2));
}

void TF_Main::UpdateScrollRange() {
  const DisplayMode mode = GetDisplayMode();
  PageRows = RowSlots();
  const int rows = RowCountOfView();
  if (Settings.GSLineNr && mode != DisplayMode::Picture) {
    const int before = LineNumWidth;
    // More rows can need wider line numbers, and a width change lays the panes out again.
    CalcLineNumberWidth();
    if (LineNumWidth != before) LayoutPanes(mode);
  }
  // The bar is shown only when the rows do not all fit.
  const bool wanted = mode != DisplayMode::Picture && mode != DisplayMode::Empty && rows > PageRows;
  // isHidden equal to wanted means the bar shows the wrong state; changing it takes or gives back
  // room, so the panes are laid out again.
  if (wanted == vScrollBar->isHidden()) {
    vScrollBar->setVisible(wanted);
    LayoutPanes(mode);
  }
  // Signals are blocked so setting the range and value does not call OnVScroll back.
  const QSignalBlocker block(vScrollBar);
  vScrollBar->setRange(1, std::max(rows - PageRows + 1, 1));
  vScrollBar->setPageStep(std::max(PageRows, 1));
  vScrollBar->setSingleStep(1);
  vScrollBar->setValue(TopRow());
}

void TF_Main::CheckHorzScroll() {
  bool needed;
  if (FolderView) {
    needed = Settings.FCHScroll;
  } else {
    const int fitL = FitCharsLeft();
    const int fitR = FitCharsRight();
    // A side needs the bar when its longest line is at least as long as the characters that fit;
    // the right side counts only in compare mode.
    needed = fitL <= MaxLineLen[1] || (!FileViewMode && fitR <= MaxLineLen[2]);
  }
  const QSignalBlocker block(hScrollBar);
  if (GetDisplayMode() == DisplayMode::Hex) {
    // In hex the range has three positions per byte of a row, and a step moves one byte.
    hScrollBar->setRange(1, std::max(Settings.BCHEXBytes * 3, 1));
    hScrollBar->setSingleStep(3);
  } else {
    // Every character of the longest line can be scrolled into view.
    const int fit =
        std::max(std::min(FitCharsLeft(), FileViewMode ? FitCharsLeft() : FitCharsRight()), 1);
    // Example: a longest line of 120 with 80 characters fitting gives the range 1 to 42.
    hScrollBar->setRange(1, std::max(LongestLine() - fit + 2, 1));
    hScrollBar->setSingleStep(1);
  }
  hScrollBar->setValue(HScrollPos);
  // The layout changes only when the need for the bar changes.
  if (needed == HScrollNeeded) return;
  HScrollNeeded = needed;
  LayoutVertical(GetDisplayMode());
  LayoutPanes(GetDisplayMode());
}

void TF_Main::OnVScroll(int value) {
  if (GetDisplayMode() == DisplayMode::Picture) return;
  ScrollTopTo(value);
}

void TF_Main::OnHScroll(int value) {
  // In the picture view the bar sets the zoom.
  if (GetDisplayMode() == DisplayMode::Picture) {
    SetZoom(value);
    return;
  }
  HScrollPos = std::max(value, 1);
  // In a hex pair the position is snapped and written back with the bar's signals blocked, so
  // OnHScroll is not entered again.
  if (HexPair && HScrollPos != SnapHexColumn(HScrollPos)) {
    HScrollPos = SnapHexColumn(HScrollPos);  // whole byte columns only
    const QSignalBlocker block(hScrollBar);
    hScrollBar->setValue(HScrollPos);
  }
  UpdateStatusBar();
  RepaintPanes();
}

void TF_Main::WheelOnPanes(QWheelEvent* event) {
  event->accept();
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  if (GetDisplayMode() == DisplayMode::Picture) {
    const int zoom = HScrollPos;
    // The zoom step grows with the zoom: a notch of 120 at 100 percent gives 12, and at 5 percent
    // 0.6 rounds to 1; the result stays within 1 to 1000.
    int step = static_cast<int>(std::lround(delta / 10.0 * zoom / 100.0));
    if (step == 0) step = delta > 0 ? 1 : -1;
    SetZoom(std::clamp(zoom + step, 1, 1000));
    return;
  }
  // One notch of 120 scrolls WheelLines rows.
  const int rows = std::max(WheelLines + std::abs(delta / 40) - 3, 1);
  // A positive delta moves the top back; at least one row is scrolled.
  ScrollTopTo(delta > 0 ? TopRow() - rows : TopRow() + rows);
}

void TF_Main::RepaintPanes() {
  // Each call only schedules a repaint of the panes, strips, bars and header.
  PaneL->update();
  PaneR->update();
  P_MID->update();
  P_DiffBar->update();
  HC1->update();
  P_LImage->update();
  P_RImage->update();
}
