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
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FileViewMode.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/ViewFilters.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/ToolBarIcons.h"

namespace {

// Longest line of the sides shown, in characters.
int LongestLine() {
  // Negative lengths count as zero; the right side counts only when both panes are shown, so file
  // view mode measures the left file alone.
  int longest = std::max(MaxLineLen[1], 0);
  if (!FileViewMode) longest = std::max(longest, MaxLineLen[2]);
  return longest;
}

}  // namespace

DisplayMode MainWindow::GetDisplayMode() const { return CurrentDisplayMode; }

// Rebuilds the row map and resets the view's filters only when RowMapDirty marks a new result,
// then applies the mode's flags and layout, clears the mark, and refreshes the scroll range,
// caption, view-mode button, line editors and status bar in that order.
void MainWindow::SetDisplayMode(DisplayMode mode) {
  // Kept before the switch, so that the Picture case can tell entering the picture view from
  // staying in it.
  PrevDisplayMode = CurrentDisplayMode;
  if (RowMapDirty) {
    // A new result: the view's filter starts from the settings again.
    if (mode == DisplayMode::Folder) FolderFilter = Settings.FolderDifferencesOnly ? vfDiff : vfAll;
    if (mode == DisplayMode::Text) TextFilter = Settings.TextDifferencesOnly ? vfDiff : vfAll;
    if (ShowsFileLines(mode)) HexFilter = Settings.BinaryDifferencesOnly ? vfDiff : vfAll;
    if (mode == DisplayMode::Folder) {
      FolderView = true;
      BuildFolderRowMap();
    } else if (ShowsFileLines(mode)) {
      FolderView = false;
      // Text rows are built with the text filter; any other mode that shows file lines is built
      // with the hex filter.
      BuildLineRowMap(mode == DisplayMode::Text ? TextFilter : HexFilter);
    }
  }
  // While a filter is on the filter button offers all rows; with all rows
  // shown it offers the different ones, or the filter a click just left.
  if (FilterOfMode(mode) != vfAll)
    FilterOnButton = vfAll;
  else if (RowMapDirty || FilterOnButton == vfAll)
    FilterOnButton = vfDiff;
  // The mode is stored only after the row map is built, so the map and FilterOfMode above work
  // from the requested mode rather than the previous one.
  CurrentDisplayMode = mode;
  switch (mode) {
    case DisplayMode::Folder:
      FolderView = true;
      HexPair = false;
      Session_->HexMode = false;
      // Without folder windows the difference count is zero.
      Session_->DiffCount = FolderWindows_ ? FolderWindows_->DiffCount() : 0;
      HorizontalScrollPos = 1;
      // A list always gets a horizontal bar; a tree gets one only when the setting asks for it.
      HorizontalScrollNeeded = !TreeMode || Settings.FolderHorizontalScroll;
      LayoutVertical(DisplayMode::Folder);
      LayoutPanes(DisplayMode::Folder);
      break;
    case DisplayMode::Text:
    case DisplayMode::Hex:
      FolderView = false;
      // A new line view starts with no current row, so RefreshLineEditors below leaves the editors
      // empty.
      Session_->CurrentRowFile = -1;
      HorizontalScrollPos = 1;
      // Text leaves the flag to CheckHorzScroll, which measures the lines against the new layout.
      if (mode == DisplayMode::Hex) HorizontalScrollNeeded = !TreeMode;
      LayoutVertical(mode);
      LayoutPanes(mode);
      // Must follow LayoutPanes, because it reads how many characters the freshly laid-out panes
      // fit.
      CheckHorzScroll();
      break;
    case DisplayMode::Picture:
      FolderView = false;
      // The open errors are hidden only on entering the picture view, not on a relayout within it.
      if (PrevDisplayMode != DisplayMode::Picture) {
        LeftOpenError->hide();
        RightOpenError->hide();
      }
      HorizontalScrollNeeded = true;
      // In the picture view this position is the zoom, which OnHScroll and the wheel feed to
      // SetZoom; a value below 1 starts it at 100, while any value of 1 or more is kept.
      if (HorizontalScrollPos < 1) HorizontalScrollPos = 100;
      LayoutVertical(DisplayMode::Picture);
      LayoutPanes(DisplayMode::Picture);
      PlaceImagePanels(false);
      break;
    default:
      break;
  }
  // Cleared only now, so the filter and map resets above run once for each new result.
  RowMapDirty = false;
  UpdateScrollRange();
  UpdateWindowCaption();
  UpdateViewModeAction();
  RefreshLineEditors();
  UpdateStatusBar();
}

void MainWindow::RefreshLineEditors() {
  // Whatever the editors showed belongs to rows that may be gone.
  ClearLineEditors();
  const int row = CurrentRow();
  // A current row of -1 means none, and modes without rows have nothing to show in the editors.
  if (ShowsRows(GetDisplayMode()) && row >= 0) ShowRowInEditors(row);
}

// The button shows the switch it would make: tree or list for folders, view or compare mode for
// files, with the image index chosen accordingly.
void MainWindow::UpdateViewModeAction() {
  const DisplayMode mode = GetDisplayMode();
  if (mode == DisplayMode::Folder) {
    SetToolImage(ViewModeTool, Settings.FolderTreeView ? 17 : 16);
    SetToolHint(ViewModeTool,
                Settings.FolderTreeView ? " Switch to list view " : " Switch to tree view ");
    ViewModeTool->setEnabled(true);
    return;
  }
  SetToolImage(ViewModeTool, FileViewMode ? 18 : 2);
  SetToolHint(ViewModeTool,
              FileViewMode ? " Switch to file compare mode " : " Switch to file view mode ");
  // For files it works only with a left file loaded, a non-empty view and no filter on.
  ViewModeTool->setEnabled(mode != DisplayMode::Empty && !FileName[1].empty() &&
                           FilterOfMode(mode) == vfAll);
}

void MainWindow::ToggleViewMode() {
  // CommandBusy blocks a second toggle or other command while this one runs; it is set below only
  // after the save question, so a refusal returns without touching it.
  if (CommandBusy || Busy) return;
  // An edited right pane must be saved or dropped before the toggle; answering no cancels it.
  if (!FolderView && GetDisplayMode() != DisplayMode::Empty && Modified[2] && !AskSaveModified())
    return;
  CommandBusy = true;
  if (FolderView) {
    SetCompareToMode(2);
    Settings.FolderTreeView = !Settings.FolderTreeView;
    // Rows are renumbered by the rebuild, so the current row is kept as its entry and found again
    // below; -1 when there is none.
    const int entry = CurrentRowFolder >= 0 ? RowToEntry(CurrentRowFolder) : -1;
    BuildFolderRowMap();
    if (TreeMode && Settings.FolderAutoExpand) ExpandAllFolders();
    HorizontalScrollNeeded = !TreeMode || Settings.FolderHorizontalScroll;
    LayoutPanes(DisplayMode::Folder);
    CurrentRowFolder = -1;
    // The loop does not run without an entry; an entry with no row in the new map leaves no
    // current row.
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
    // Back in compare mode, a right file that could not be opened shows its error text again.
    if (!FileViewMode && FileSize[2] == -1 && !RightOpenError->toPlainText().isEmpty()) {
      RightOpenError->show();
      RightImagePanel->show();
    }
    if (!FileViewMode) SelectFirstDifferenceInPlace();
  }
  UpdateViewModeAction();
  RefreshAll();
  CommandBusy = false;
}

void MainWindow::ApplyFileViewMode() {
  ScheduleHistoryStore();
  MiddleStrip->setVisible(!FileViewMode);
  const DisplayMode previous = GetDisplayMode();
  // Passing through the empty mode lets the later switch back to the previous mode lay everything
  // out anew.
  SetDisplayMode(DisplayMode::Empty);
  RowMapDirty = true;
  if (FileViewMode) {
    RightImagePanel->hide();
    if (previous != DisplayMode::Picture) {
      // The line at the top stays in view while the fillers go.
      const int number = LeftLineNumberOfRow(TopRowPastFillers(Session_->TopRowFile));
      FreeLineMarkup();
      RemoveFillerLines(1);
      RemoveFillerLines(2);
      // Only the left side is shown, so its line count becomes the view's.
      LineCount = SideLineCount[1];
      HorizontalScrollPos = 1;
      // The view keeps its filter: reset from the settings it could hide
      // every line of a file that has no differences any more.
      RowMapDirty = false;
      BuildLineRowMap(previous == DisplayMode::Hex ? HexFilter : TextFilter);
      SetDisplayMode(previous);
      Session_->TopRowFile = 1;
      // A zero result leaves the top at the first row.
      if (const int row = RowOfLeftLineNumber(number)) SetTopRow(row);
    } else {
      SetDisplayMode(previous);
    }
  } else {
    if (previous != DisplayMode::Picture) {
      const int number = LeftLineNumberOfRow(Session_->TopRowFile);
      // The loaded lines are compared again, and the filters are kept as in file view.
      CompareLoadedLinesAgain();
      RowMapDirty = false;
      SetDisplayMode(previous);
      Session_->TopRowFile = 1;
      if (const int row = RowOfLeftLineNumber(number)) SetTopRow(row);
    } else {
      // The right picture panel comes back only when a right image is loaded.
      if (ImageLoaded[2]) RightImagePanel->show();
      SetDisplayMode(previous);
    }
  }
  UpdateScrollRange();
}

void MainWindow::SelectFirstDifferenceInPlace() {
  // The view stays at the line the user was reading.
  const DiffBlock block = FindNextDifference(0, false);
  // CurrentDiff takes the block's first row even when no block is found, before the early return.
  Session_->CurrentDiff = block.First;
  if (!block.Found()) return;
  SelectDiffBlock(block);
  // Set directly: this runs only in the file views, where SetActiveSide would write the same
  // field.
  ActiveSideFile = block.Side;
  DiffSelected = true;
  ShowCurrentRow(block.First);
}

void MainWindow::AnchorAtFirstSelected() {
  // Rows are numbered anew: the current row and the anchor become the first
  // selected row, so that neither a shift-click nor the line editors act on
  // the row that now stands where the old one stood.
  const int first = std::max(FirstSelectedRow(), -1);
  SetCurrentRow(first);
  Session_->CurrentDiff = first;
  DiffSelected = false;
  if (first >= 0) {
    ScrollIntoView(first);
    ShowRowInEditors(first);
  } else {
    ClearLineEditors();
  }
}

void MainWindow::ApplyFilter(int filter) {
  const DisplayMode mode = GetDisplayMode();
  // The five filter values 0 to 4 match the five filter menu items handled in
  // SetFilterMenuCaptions.
  if (!ShowsRows(mode) || filter < 0 || filter > 4) return;  // images and empty views have no rows
  // Rows the filter hides are no longer selected: no command acts on rows
  // the user cannot see.
  const int previous = FilterOfMode(mode);
  // Dropped while the rows still have their old numbers, before the map is rebuilt.
  DropSelectionHiddenBy(static_cast<ViewFilter>(filter));
  // Going back to all rows, the button offers the filter just left; with a filter on, it offers
  // all rows.
  FilterOnButton = filter == vfAll ? previous : vfAll;
  if (mode == DisplayMode::Folder) {
    FolderFilter = static_cast<ViewFilter>(filter);
    BuildFolderRowMap();
    // In a tree every folder is opened so that the rows the filter keeps can be seen.
    if (TreeMode) ExpandAllFolders();
  } else {
    (mode == DisplayMode::Text ? TextFilter : HexFilter) = static_cast<ViewFilter>(filter);
    BuildLineRowMap(static_cast<ViewFilter>(filter));
  }
  // Clamps the top to the new row count: with 500 rows, a page of 40 and the top at 400, a filter
  // that leaves 100 rows moves the top to 61.
  SetTopRow(TopRow());
  AnchorAtFirstSelected();
  UpdateWindowCaption();
  RefreshAll();
}

void MainWindow::SetFilterMenuCaptions() {
  const DisplayMode mode = GetDisplayMode();
  const auto items = DiffViewMenu->actions();
  const int current = FilterOfMode(mode);
  for (int i = 0; i < items.size() && i < 5; ++i) {
    items[i]->setText(
        QString::fromLatin1(FilterItemCaption(mode == DisplayMode::Folder, i)).trimmed());
    // Only the "all", "different" and "equal" items of the current filter are disabled.
    items[i]->setEnabled(!ShowsRows(mode) || !(i == current && current <= 2));
  }
}

void MainWindow::UpdateWindowCaption() {
  const DisplayMode mode = GetDisplayMode();
  const int filter = FilterOfMode(mode);
  if (filter == vfAll) {
    setWindowTitle(" Velloran ");
    return;
  }
  // With a filter on, the title names it after the program name.
  setWindowTitle(QString(" Velloran   -  ") +
                 FilterItemCaption(mode == DisplayMode::Folder, filter));
}

void MainWindow::ResetView() {
  for (int side = 1; side <= 2; ++side) {
    ClearImagePane(side, true);
    ClearPane(side, true);
  }
  ClearFolderData();
  // Every current row and the anchor are set to -1, meaning none.
  Session_->CurrentRowFile = CurrentRowFolder = Session_->CurrentDiff = -1;
  HexPair = false;
  HorizontalScrollPos = 1;
  // Top rows are counted from 1.
  Session_->TopRowFile = TopRowFolder = 1;
  for (QLabel* l : {LeftFileNameLabel, RightFileNameLabel, LeftInfoLabel, RightInfoLabel})
    l->clear();
  RepaintPanes();
  // The queued repaints of the cleared panes run now rather than after the caller returns to the
  // event loop.
  QApplication::processEvents();
}

void MainWindow::RefreshAll() {
  DiffBarDirty = true;
  SyncLineEditors();
  UpdatePaneHeaders();
  const int rows = RowCountOfView();
  // Pulls the top up when less than a page is left below it: 100 rows, a page of 40 and the top at
  // 80 give 21 rows, so the top becomes 61; fewer rows than a page give 1.
  if (rows - TopRow() + 1 < PageRows) SetTopRow(std::max(1, rows - PageRows + 1));
  UpdateScrollRange();
  UpdateStatusBar();
  UpdateUIState();
  RepaintPanes();
}

void MainWindow::DisableUI(bool delayed) {
  // A delayed disable only starts DelayDisableTimer; the commands stay enabled for now.
  if (delayed) {
    DelayDisableTimer.start();
    return;
  }
  SetCommandsEnabled(false);
}

void MainWindow::EnableUI() {
  // Stopped first, so a delayed disable still pending cannot fire after the work is done.
  DelayDisableTimer.stop();
  SetCommandsEnabled(true);
  UpdateViewModeAction();
  UpdateUIState();
}

void MainWindow::SetCommandsEnabled(bool on) {
  // The menu bar's state is also what HandleKey checks to hold back keys while work runs.
  for (QWidget* w :
       {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(MainToolBar),
        static_cast<QWidget*>(MiddleStrip), static_cast<QWidget*>(OpenLeftFolderButton),
        static_cast<QWidget*>(OpenRightFolderButton), static_cast<QWidget*>(VerticalScrollBar),
        static_cast<QWidget*>(HorizontalScrollBar)})
    w->setEnabled(on);
  for (QToolButton* b : {SelectAllLeftButton, SelectNewerLeftButton, SelectAllRightButton,
                         SelectNewerRightButton, SwapButton})
    b->setEnabled(on);
}

int MainWindow::GetActiveSide() const { return FolderView ? ActiveSideFolder : ActiveSideFile; }

int MainWindow::RowCountOfView() const { return GetRowCount(); }

int MainWindow::TopRow() const { return FolderView ? TopRowFolder : Session_->TopRowFile; }

// Keeps the top within 1 to rows - PageRows + 1: with 100 rows and a page of 40 it ranges over 1
// to 61; with fewer rows than a page it is always 1.
void MainWindow::SetTopRow(int top) {
  const int last = std::max(RowCountOfView() - PageRows + 1, 1);
  top = std::clamp(top, 1, last);
  (FolderView ? TopRowFolder : Session_->TopRowFile) = top;
}

void MainWindow::ScrollTopTo(int top) {
  const int before = TopRow();
  SetTopRow(top);
  // A top the clamp left unchanged needs no scroll bar update or repaint.
  if (TopRow() == before) return;
  UpdateScrollRange();
  UpdateStatusBar();
  RepaintPanes();
}

void MainWindow::ScrollToRow(int row) {
  const DisplayMode mode = GetDisplayMode();
  if (!ShowsRows(mode)) return;
  // Nothing stays selected, also when the page already stands there: a
  // search then starts from the top of what shows, not below an old hit.
  ClearSelection(3);
  // No current row either, so navigation starts from the top of the page.
  SetCurrentRow(-1);
  SetTopRow(row);
  HorizontalScrollBar->setValue(1);
  UpdateScrollRange();
  RefreshSelection(true);
  UpdateStatusBar();
  UpdateUIState();
  RepaintPanes();
}

void MainWindow::ScrollIntoView(int row) {
  const int top = TopRow();
  // Rows here count from 0 and the top from 1, hence row + 1; a row already on the page leaves the
  // page as it is.
  if (row + 1 >= top && row + 1 < top + PageRows) return;
  // The row lands at least five rows, or half a page, below the top: with a page of 40, the top at
  // 1 and row 99, the top becomes 80, and SetTopRow clamps it.
  SetTopRow(row + 1 - std::max(5, PageRows / 2));
}

void MainWindow::UpdateScrollRange() {
  const DisplayMode mode = GetDisplayMode();
  PageRows = Layout_.RowSlots();
  const int rows = RowCountOfView();
  // The line number width can change with the row count; the panes are laid out again only when it
  // does.
  if (Settings.ShowLineNumbers && mode != DisplayMode::Picture) {
    const int before = LineNumWidth;
    CalcLineNumberWidth();
    if (LineNumWidth != before) LayoutPanes(mode);
  }
  // The bar is shown only when the rows do not all fit.
  const bool wanted = mode != DisplayMode::Picture && mode != DisplayMode::Empty && rows > PageRows;
  // Visibility matches the wish exactly when isHidden equals it, so the bar changes only on a
  // mismatch, and the panes are relaid to its new width.
  if (wanted == VerticalScrollBar->isHidden()) {
    VerticalScrollBar->setVisible(wanted);
    LayoutPanes(mode);
  }
  // Without the blocker, setRange and setValue would emit valueChanged and scroll through
  // OnVScroll in the middle of the update.
  const QSignalBlocker block(VerticalScrollBar);
  // The same last top that SetTopRow allows.
  VerticalScrollBar->setRange(1, std::max(rows - PageRows + 1, 1));
  VerticalScrollBar->setPageStep(std::max(PageRows, 1));
  VerticalScrollBar->setSingleStep(1);
  VerticalScrollBar->setValue(TopRow());
}

void MainWindow::CheckHorzScroll() {
  bool needed;
  if (FolderView) {
    needed = Settings.FolderHorizontalScroll;
  } else {
    const int fitL = Layout_.FitCharsLeft();
    const int fitR = Layout_.FitCharsRight();
    // A line as long as the narrower fit, or longer, needs the bar; in file view mode the right
    // side does not count.
    needed = fitL <= MaxLineLen[1] || (!FileViewMode && fitR <= MaxLineLen[2]);
  }
  const QSignalBlocker block(HorizontalScrollBar);
  if (GetDisplayMode() == DisplayMode::Hex) {
    // Three positions for each byte of a line, stepped three at a time.
    HorizontalScrollBar->setRange(1, std::max(Settings.BinaryBytesPerLine * 3, 1));
    HorizontalScrollBar->setSingleStep(3);
  } else {
    // Every character of the longest line can be scrolled into view.
    const int fit =
        std::max(std::min(Layout_.FitCharsLeft(),
                          FileViewMode ? Layout_.FitCharsLeft() : Layout_.FitCharsRight()),
                 1);
    HorizontalScrollBar->setRange(1, std::max(LongestLine() - fit + 2, 1));
    HorizontalScrollBar->setSingleStep(1);
  }
  HorizontalScrollBar->setValue(HorizontalScrollPos);
  // Range and value are set on every call; the layout is redone only when the bar's need changes.
  if (needed == HorizontalScrollNeeded) return;
  HorizontalScrollNeeded = needed;
  LayoutVertical(GetDisplayMode());
  LayoutPanes(GetDisplayMode());
}

void MainWindow::OnVScroll(int value) {
  if (GetDisplayMode() == DisplayMode::Picture) return;
  ScrollTopTo(value);
}

void MainWindow::OnHScroll(int value) {
  if (GetDisplayMode() == DisplayMode::Picture) {
    // In the picture view the bar's value is the zoom.
    SetZoom(value);
    return;
  }
  HorizontalScrollPos = std::max(value, 1);
  // Set back with signals blocked so that the corrected value does not call this slot again.
  if (HexPair && HorizontalScrollPos != SnapHexColumn(HorizontalScrollPos)) {
    HorizontalScrollPos = SnapHexColumn(HorizontalScrollPos);  // whole byte columns only
    const QSignalBlocker block(HorizontalScrollBar);
    HorizontalScrollBar->setValue(HorizontalScrollPos);
  }
  UpdateStatusBar();
  RepaintPanes();
}

void MainWindow::WheelOnPanes(QWheelEvent* event) {
  event->accept();
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  if (GetDisplayMode() == DisplayMode::Picture) {
    const int zoom = HorizontalScrollPos;
    // The step grows with the zoom: one notch of 120 at zoom 100 gives 12, so 112; at zoom 3 it
    // rounds to 0 and is forced to 1 in the wheel's direction.
    int step = static_cast<int>(std::lround(delta / 10.0 * zoom / 100.0));
    if (step == 0) step = delta > 0 ? 1 : -1;
    SetZoom(std::clamp(zoom + step, 1, 1000));
    return;
  }
  // One notch of 120 scrolls WheelLines rows.
  const int rows = std::max(WheelLines + std::abs(delta / 40) - 3, 1);
  // A positive delta, the wheel turned away from the user, scrolls up.
  ScrollTopTo(delta > 0 ? TopRow() - rows : TopRow() + rows);
}

// update only schedules a paint, so several calls in a row paint once.
void MainWindow::RepaintPanes() {
  LeftPane->update();
  RightPane->update();
  MiddleStrip->update();
  DiffBarWidget->update();
  ColumnHeader->update();
  LeftImagePanel->update();
  RightImagePanel->update();
}
