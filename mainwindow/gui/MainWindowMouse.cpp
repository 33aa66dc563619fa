// The mouse on the panes: selecting rows, drag selection with automatic
// scrolling, middle-button panning, folders opened by click, the hover
// text, the difference bar and the context menus.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <cstdlib>

#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

bool Shift(Qt::KeyboardModifiers m) { return m & Qt::ShiftModifier; }
bool Ctrl(Qt::KeyboardModifiers m) { return m & Qt::ControlModifier; }

// A line too long for the editor shows from its start, where reading begins.
void ShowInEditor(QLineEdit* editor, const std::string& text) {
  editor->setText(QString::fromStdString(text));
  editor->setCursorPosition(0);
}

}  // namespace

void MainWindow::RowHit(int x, int y, int& side, int& row) const {
  side = x < Layout_.SplitX ? 1 : 2;
  row = RowAtY(y, TopRow(), Layout_.PaneTop, std::max(Layout_.RowHeight, 1));
}

std::string MainWindow::RowPath(int side, int row) const {
  std::string root = RootFolder[side];
  std::string name = GetEntryName(side, row);
  if (!root.empty() && root.back() == '/' && !name.empty() && name.front() == '/') root.pop_back();
  if (!root.empty() && root.back() != '/' && !name.empty() && name.front() != '/') root += '/';
  return root + name;
}

void MainWindow::PaneMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x,
                               int y) {
  if (DoubleClickGuard || !menuBar()->isEnabled()) {
    DoubleClickGuard = false;
    return;
  }
  if (!ShowsRows(GetDisplayMode())) return;  // the image panels have their own mouse
  if (button == Qt::MiddleButton) {
    HideHoverText();
    PanAnchorY = y;
    MiddlePanning = true;
    setCursor(Qt::SizeVerCursor);
    WheelStep = 0;
    WheelTimer.start();
    return;
  }
  MouseX = x;
  MouseY = y;
  int side = 1;
  int row = -1;
  RowHit(x, y, side, row);
  SetActiveSide(side);
  LeaveLineEditor();
  if (row < 0 || row >= RowCountOfView()) {
    ClickedRow = -1;
    if (button == Qt::RightButton) ShowRowPopup(modifiers);
    ClearSelection(3);
    RefreshSelection(false);
    UpdateUIState();
    return;
  }
  ClickedRow = row;
  DiffSelected = false;
  const int indent = FolderView && TreeMode ? GetRowLevel(row) * Layout_.CharWidth * 2 + 16 : 0;
  ClearSelection(OtherSide(side));
  // The context menu's commands act on the row that was clicked.
  SetCurrentRow(row);
  if (button == Qt::RightButton) {
    ShowRowPopup(modifiers);
    return;
  }
  if (button != Qt::LeftButton) return;
  if (indent > 0 && x > TextX(side) && x < TextX(side) + indent) {
    ToggleFolder(row);  // the tree lines and the icon open and close the folder
    UpdateScrollRange();
  }
  SelectRows(side, Shift(modifiers), Ctrl(modifiers), row, Session_->CurrentDiff);
  SetCurrentRow(row);
  if (CompareToMode && FolderView && GetRowFolderState(row) == fsNotFolder) {
    SetCompareToMode(1);  // the second file of Compare-To
    return;
  }
  ShowRowInEditors(row);
  if (CountSelected(false) == 0) {
    Session_->CurrentDiff = -1;
    ClearLineEditors();
  }
  RefreshSelection(false);
  UpdateUIState();
  UpdateStatusBar();
  DragSelecting = true;
  SelectStartRow = row;
}

// A click on the panes ends an edit in a line editor: what is typed next no
// longer goes into an editor that now shows another row. Clicking into the
// editor again edits the row it shows.
void MainWindow::LeaveLineEditor() {
  if (LeftLineEditor->hasFocus() || RightLineEditor->hasFocus()) RestoreFocus();
}

void MainWindow::PaneMouseMove(Qt::KeyboardModifiers modifiers, int x, int y) {
  if (DragSelecting) {
    DragShift = modifiers;
    if (y >= Layout_.PaneTop && y < Layout_.PaneBottom) {
      WheelStep = 0;
      WheelTimer.stop();
      int side = 1;
      int row = -1;
      RowHit(x, y, side, row);
      if (row != SelectStartRow && row >= 0 && row < RowCountOfView()) {
        SelectStartRow = row;
        // A drag extends the selection from the row where it started.
        SelectRows(GetActiveSide(), true, Ctrl(DragShift), row, Session_->CurrentDiff);
        HideHoverText();
        RefreshSelection(false);
      }
    } else if (y >= Layout_.PaneBottom) {
      WheelStep = (Layout_.PaneBottom - y) / std::max(Layout_.RowHeight, 1) - 1;
      WheelTimer.start();
    } else {
      WheelStep = (Layout_.PaneTop - y) / std::max(Layout_.RowHeight, 1) + 1;
      WheelTimer.start();
    }
    return;
  }
  if (MiddlePanning) {
    WheelStep = (PanAnchorY - y) / 10;
    return;
  }
  ShowHoverText(x, y);
}

void MainWindow::WheelTimerTick() {
  const int top = TopRow();
  const int last = std::max(RowCountOfView() - PageRows + 1, 1);
  if ((WheelStep >= 1 && top >= 2) || (WheelStep < 0 && top < last)) {
    SetTopRow(top - WheelStep);
    if (TopRow() != top) {
      UpdateScrollRange();
      RepaintPanes();
    }
  }
  if (DragSelecting && WheelStep != 0) {
    const int row =
        WheelStep < 0 ? std::min(TopRow() + PageRows - 2, RowCountOfView() - 1) : TopRow() - 1;
    SelectRows(GetActiveSide(), true, Ctrl(DragShift), row, Session_->CurrentDiff);
    SelectStartRow = row;
    RefreshSelection(false);
  }
}

void MainWindow::PaneMouseUp() {
  WheelTimer.stop();
  WheelStep = 0;
  if (MiddlePanning) unsetCursor();
  MiddlePanning = false;
  DragSelecting = false;
  UpdateStatusBar();
}

void MainWindow::PaneDoubleClick() {
  HideHoverText();
  if (GetDisplayMode() != DisplayMode::Folder || MouseY > Layout_.PaneBottom || ClickedRow < 0 ||
      ClickedRow >= FolderRowCount || !menuBar()->isEnabled())
    return;
  DoubleClickGuard = true;
  const int row = ClickedRow;
  if (GetRowFolderState(row) == fsNotFolder) {
    if (GetRowStatus(1, row) != esInfo) {
      SetPairFromRow(row);
      Session_->HexMode = false;
      CompareFilePair(true);
    }
  } else {
    const int indent = TreeMode ? GetRowLevel(row) * Layout_.CharWidth * 2 + 16 : 0;
    const bool inIndent = (MouseX > TextX(1) && MouseX < TextX(1) + indent) ||
                          (MouseX > TextX(2) && MouseX < TextX(2) + indent);
    if (!inIndent) {
      ToggleFolder(row);
      UpdateScrollRange();
      RefreshSelection(true);
    }
  }
  DoubleClickGuard = false;
}

void MainWindow::HoverMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                const QPoint& global) {
  const QPoint p = Client->mapFromGlobal(global);
  PaneMouseDown(button, modifiers, p.x(), p.y());
}

void MainWindow::HoverMouseMove(Qt::KeyboardModifiers modifiers, const QPoint& global) {
  const QPoint p = Client->mapFromGlobal(global);
  PaneMouseMove(modifiers, p.x(), p.y());
}

void MainWindow::SelectRowsCmd(int side, int kind) {
  if (!ShowsRows(GetDisplayMode()) || (side != 1 && side != 2)) return;
  SetActiveSide(side);
  ClearSelection(OtherSide(side));
  if (kind <= 1) {
    SelectAllRows(side);
    if (kind == 1) UnselectFolders(side);
  } else {
    SelectRows(side, false, false, 1 - kind, Session_->CurrentDiff);  // kinds 2..5 are codes -1..-4
  }
  UpdateScrollRange();
  const int first = FirstSelectedRow();
  if (first >= 0) ScrollIntoView(first);
  RefreshSelection(true);
  UpdateStatusBar();
  UpdateUIState();
}

void MainWindow::RefreshSelection(bool repaintMiddle) {
  if (FolderView) {
    // Missing, deleted and unreadable entries cannot be acted on.
    auto actionable = [](int side, int row) {
      const EntryStatus s = GetRowStatus(side, row);
      return s == esOK || s == esFolder;
    };
    for (int row = 0; row < FolderRowCount; ++row) {
      if (IsRowSelected(1, row)) {
        if (!actionable(1, row)) SetRowSelected(1, row, false);
      } else if (IsRowSelected(2, row) && !actionable(2, row)) {
        SetRowSelected(2, row, false);
      }
    }
  }
  if (repaintMiddle) MiddleStrip->update();
  RepaintPanes();
}

void MainWindow::ClearLineEditors() {
  LeftLineEditor->clear();
  RightLineEditor->clear();
  EditorRow = -1;
  EditorFrom = {};
}

void MainWindow::ShowRowInEditors(int row) {
  if (!Settings.ShowLineEditors || row < 0 || row >= RowCountOfView()) return;
  EditorRow = row;
  if (FolderView) {
    if (GetRowStatus(1, row) == esInfo) {
      ClearLineEditors();  // no paths to show, and nothing left of another row
      return;
    }
    ShowInEditor(LeftLineEditor, RowPath(1, row));
    ShowInEditor(RightLineEditor, RowPath(2, row));
    return;
  }
  // TABs show as blank cells; an edit keeps the TABs it did not touch.
  ShowInEditor(LeftLineEditor, Utf8ExpandTabs(GetRowText(1, row), Settings.TextTabSize));
  if (!FileViewMode)
    ShowInEditor(RightLineEditor, Utf8ExpandTabs(GetRowText(2, row), Settings.TextTabSize));
  TakeEditorSource(row);
}

void MainWindow::ShowRowPopup(Qt::KeyboardModifiers modifiers) {
  const int side = GetActiveSide();
  if (ClickedRow >= 0) {
    if (!IsRowSelected(side, ClickedRow)) {
      SelectRows(side, Shift(modifiers), Ctrl(modifiers), ClickedRow, Session_->CurrentDiff);
      RefreshSelection(false);
      UpdateUIState();
    }
    // The clicked row is the current one now: the editors and the status
    // line show it, as after a left click.
    ShowRowInEditors(ClickedRow);
    UpdateStatusBar();
  }
  HideHoverText();
  const int files = CountSelected(true);
  const int total = CountSelected(false);
  const int folders = total - files;
  const QString plural = total == 1 ? "" : "s";
  const QString target = side == 1 ? "right" : "left";
  const QPoint at = Client->mapToGlobal(QPoint(MouseX, MouseY));
  if (!FolderView) {
    CopyLinesAction->setText("Copy line" + plural + " to " + target + " pane ...");
    // As the tool button: no copy into a pair that is read only.
    CopyLinesAction->setEnabled(!HexPair && !FileViewMode && !Settings.TextReadOnly && total > 0);
    LineMenu->popup(at);
    return;
  }
  QString selection = " selected folders and files";
  if (files == 0) selection = " selected folder" + plural;
  if (folders == 0) selection = " selected file" + plural;
  CopyFilesAction->setText("Copy" + selection + " to " + target + " ...");
  CopyFilesAction->setEnabled(total > 0 && CopyList);
  DeleteFilesAction->setText("Delete" + selection + " ...");
  DeleteFilesAction->setEnabled(total > 0);
  FileContextMenu->popup(at);
}

void MainWindow::HideHoverText() {
  if (HoverWindow) HoverWindow->HideHoverText();
}

void MainWindow::ShowHoverText(int x, int y) {
  const DisplayMode mode = GetDisplayMode();
  const bool wanted = (mode == DisplayMode::Folder && Settings.FolderHoverText) ||
                      (mode == DisplayMode::Text && Settings.TextHoverText) ||
                      (mode == DisplayMode::Hex && Settings.BinaryHoverText);
  if (!wanted || !HoverWindow) {
    HideHoverText();
    return;
  }
  int side = 1;
  int row = -1;
  RowHit(x, y, side, row);
  if (row < 0 || row >= RowCountOfView()) {
    HideHoverText();
    return;
  }
  if (row == HoverWindow->HoverRow && side == HoverWindow->HoverSide) return;
  const bool tree = FolderView && TreeMode;
  int left, right;
  if (tree) {
    left = Layout_.ColumnX[side == 1 ? 1 : 7];
    right = Layout_.ColumnX[side == 1 ? 2 : 8] - 2;
  } else {
    left = (side == 1 ? Layout_.TextLeftX : Layout_.TextRightX) + 1;
    right = side == 1 ? Layout_.ColumnX[5] - 2 : Layout_.PaneRight - 3;
  }
  std::string text;
  if (x >= left && x <= right && y < Layout_.PaneBottom - Layout_.RowHeight)
    text = Utf8ExpandTabs(GetRowText(side, row), Settings.TextTabSize);
  const int indent = tree ? (GetRowLevel(row) * 2 + 3) * Layout_.CharWidth : -1;
  const bool fits = (right - left - indent) / std::max(Layout_.CharWidth, 1) >= TextCells(text);
  if (text.empty() || (fits && HorizontalScrollPos <= 1)) {
    HoverWindow->HideHoverText();
    HoverWindow->HoverRow = row;
    HoverWindow->HoverSide = side;
    return;
  }
  const int rowY = Layout_.PaneTop + (row - TopRow() + 1) * Layout_.RowHeight;
  const QPoint at = Client->mapToGlobal(QPoint(left + indent - 1, rowY));
  HoverWindow->ShowHoverText(at.x(), at.y(), text);
  HoverWindow->HoverRow = row;
  HoverWindow->HoverSide = side;
}

// ---- Difference bar -----------------------------------------------------------

std::uint32_t MainWindow::DiffBarColor(int row) const {
  if (!RowHasDifference(row)) return 0;
  const ColorSet& c = ActiveColors();
  if (!RowBothPresent(row)) return c.OrphanedCol;
  if (FolderView && GetRowFolderState(row) != fsNotFolder) return c.ModFldCol;
  return c.DiffCol;
}

const QImage& MainWindow::DiffBarImage() {
  const ColorSet& c = ActiveColors();
  DiffBar.SetColors(c.TNBarBgCol, c.TNBarSlCol);
  // A running compare changes the rows under the bar: drawing them again at
  // every pump of a long load costs a pass over all rows each time. The bar
  // keeps its last picture (an empty bar when its size changed), and the
  // paint timer draws it afresh once the compare is done, as it does the panes.
  if (Busy) {
    if (DiffBar.Image.size() != DiffBarWidget->size()) {
      DiffBar.SetPanelSize(DiffBarWidget->width(), DiffBarWidget->height());
      DiffBar.Rebuild(0, PageRows, Layout_.RowHeight);
    }
    DiffBarDirty = true;
    PaintTimer.start();
    return DiffBar.Image;
  }
  const DisplayMode mode = GetDisplayMode();
  const int rows = ShowsRows(mode) ? RowCountOfView() : 0;
  const bool resized = DiffBar.Image.size() != DiffBarWidget->size();
  if (DiffBarDirty || resized || rows != DiffBarRows || Session_->DiffCount != DiffBarDiffs) {
    DiffBar.SetPanelSize(DiffBarWidget->width(), DiffBarWidget->height());
    DiffBar.GetColor = [this](int row) { return DiffBarColor(row); };
    DiffBar.Rebuild(rows, PageRows, Layout_.RowHeight);
    DiffBarDirty = false;
    DiffBarRows = rows;
    DiffBarDiffs = Session_->DiffCount;
  }
  DiffBar.Paint(rows > 0 ? TopRow() - 1 : -1);
  return DiffBar.Image;
}

void MainWindow::DiffBarMouseDown(int y) {
  const int rows = RowCountOfView();
  if (!ShowsRows(GetDisplayMode()) || rows <= 0 || rows <= PageRows) return;
  DiffBarDrag = true;
  const bool onThumb = y >= DiffBar.ThumbTop && y <= DiffBar.ThumbBottom && DiffBar.ThumbTop >= 0;
  const int r = std::abs(DiffBar.RowAtY(y, false));
  int top = r + 1;
  if (!onThumb) {
    // A click beside the thumb shows the difference drawn nearest the spot,
    // also one on the last page, where the top row cannot follow the thumb.
    const int marked = DiffBar.MarkedRowNear(y);
    top = (marked >= 0 ? marked : r) - PageRows / 3;
  }
  SetTopRow(top);
  UpdateScrollRange();
  UpdateStatusBar();
  RepaintPanes();
}

void MainWindow::DiffBarMouseMove(int y) {
  if (!DiffBarDrag) return;
  SetTopRow(std::abs(DiffBar.RowAtY(y, true)) + 1);
  UpdateScrollRange();
  UpdateStatusBar();
  RepaintPanes();
}

void MainWindow::DiffBarMouseUp() { DiffBarDrag = false; }
