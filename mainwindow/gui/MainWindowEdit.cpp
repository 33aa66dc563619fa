// The line editors below the panes: they show the current row and, for a
// text pair whose sides may be changed, edit its line in place.
#include <QApplication>
#include <QLineEdit>

#include "foundation/RowMaps.h"
#include "foundation/Settings.h"
#include "foundation/Utf8Cells.h"
#include "foundation/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

void MainWindow::SetupLineEditors() {
  FocusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == LeftLineEditor || now == RightLineEditor) CommitLineEdit();
      });
  connect(LeftLineEditor, &QLineEdit::textEdited, this,
          [this](const QString& t) { LineEditChanged(1, t); });
  connect(RightLineEditor, &QLineEdit::textEdited, this,
          [this](const QString& t) { LineEditChanged(2, t); });
}

bool MainWindow::LineEditorReadOnly(int side) const {
  const DisplayMode mode = GetDisplayMode();
  return Settings.TextReadOnly || mode != DisplayMode::Text || HexPair ||
         (side == 2 && FileViewMode);
}

void MainWindow::UpdateLineEditors() {
  for (int side = 1; side <= 2; ++side) {
    QLineEdit* editor = side == 1 ? LeftLineEditor : RightLineEditor;
    const bool readOnly = LineEditorReadOnly(side);
    editor->setReadOnly(readOnly);
    editor->setToolTip(readOnly ? " Read only " : QString());
  }
  // The file view shows the left file alone. An edit under way keeps its
  // row: every keystroke refreshes this state, and each must land.
  if (FileViewMode) RightLineEditor->clear();
}

void MainWindow::CommitLineEdit() {
  if (EditorRow < 0) {
    RestoreFocus();
    return;
  }
  DiffSelected = true;
}

void MainWindow::LineEditChanged(int side, const QString& text) {
  // The row the editor shows, and only with a current line.
  const int row = EditorRow;
  if (!DiffSelected || Session_->CurrentDiff < 0 || row < 0 || row >= LineRowCount ||
      LineEditorReadOnly(side))
    return;
  const int slot = LineRowMap[row];
  ViewEntry*& rec = Lines[side][slot];
  if (rec->Filler) {
    rec = NewViewEntry();
    // A new line: the side's lines are numbered anew.
    int number = 0;
    for (int s = 0; s < LineCount; ++s)
      if (!Lines[side][s]->Filler) Lines[side][s]->Number = ++number;
    SideLineCount[side] = number;
  }
  rec->Text = Utf8UnexpandEdit(rec->Text, text.toStdString(), Settings.TextTabSize);
  // The row's old marks no longer fit its texts.
  Lines[1][slot]->Markup.reset();
  Lines[2][slot]->Markup.reset();
  Modified[side] = true;
  (side == 1 ? LeftImagePanel : RightImagePanel)->hide();
  const bool differs = LineIsFiller(1, row) || LineIsFiller(2, row) ||
                       Session().GetCompareLine(1, row) != Session().GetCompareLine(2, row);
  if (differs != LineRowDiffers(row))
    Session_->DiffCount = std::max(Session_->DiffCount + (differs ? 1 : -1), 0);
  SetLineRowDiffFlag(row, differs);
  UpdateStatusBar();
  UpdateUIState();  // the difference navigation follows the count
  RepaintPanes();
}
