// The line editors below the panes: they show the current row and, for a
// text pair whose sides may be changed, edit its line in place.
#include <QApplication>
#include <QLineEdit>

#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/Settings.h"
#include "foundation/Utf8Cells.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/PaneWidgets.h"

void TF_Main::SetupLineEditors() {
  FocusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == E_Line1 || now == E_Line2) E_LineEnter();
      });
  connect(E_Line1, &QLineEdit::textEdited, this, [this](const QString& t) { E_LineChange(1, t); });
  connect(E_Line2, &QLineEdit::textEdited, this, [this](const QString& t) { E_LineChange(2, t); });
}

bool TF_Main::LineEditorReadOnly(int side) const {
  const DisplayMode mode = GetDisplayMode();
  return Settings.TCReadOnly || mode != DisplayMode::Text || HexPair || (side == 2 && FileViewMode);
}

void TF_Main::UpdateLineEditors() {
  for (int side = 1; side <= 2; ++side) {
    QLineEdit* editor = side == 1 ? E_Line1 : E_Line2;
    const bool readOnly = LineEditorReadOnly(side);
    editor->setReadOnly(readOnly);
    editor->setToolTip(readOnly ? " Read only " : QString());
  }
  if (FileViewMode) {
    DiffSelected = false;
    E_Line2->clear();
  }
}

void TF_Main::E_LineEnter() {
  if (EditorRow < 0) {
    RestoreFocus();
    return;
  }
  DiffSelected = true;
}

void TF_Main::E_LineChange(int side, const QString& text) {
  // The row the editor shows, and only with a current line.
  const int row = EditorRow;
  if (!DiffSelected || CurrentDiff < 0 || row < 0 || row >= LineRowCount ||
      LineEditorReadOnly(side))
    return;
  const int slot = LineRowMap[row];
  TViewEntry*& rec = Lines[side][slot];
  if (rec->Filler) {
    rec = NewViewEntry();
    // A new line: the side's lines are numbered anew.
    int number = 0;
    for (int s = 0; s < LineCount; ++s)
      if (!Lines[side][s]->Filler) Lines[side][s]->Number = ++number;
    SideLineCount[side] = number;
  }
  rec->Text = Utf8UnexpandEdit(rec->Text, text.toStdString(), Settings.TCTabSize);
  // The row's old marks no longer fit its texts.
  Lines[1][slot]->Markup.reset();
  Lines[2][slot]->Markup.reset();
  Modified[side] = true;
  (side == 1 ? P_LImage : P_RImage)->hide();
  const bool differs = LineIsFiller(1, row) || LineIsFiller(2, row) ||
                       Session().GetCompareLine(1, row) != Session().GetCompareLine(2, row);
  if (differs != LineRowDiffers(row)) DiffCount = std::max(DiffCount + (differs ? 1 : -1), 0);
  SetLineRowDiffFlag(row, differs);
  UpdateStatusBar();
  UpdateUIState();  // the difference navigation follows the count
  RepaintPanes();
}
