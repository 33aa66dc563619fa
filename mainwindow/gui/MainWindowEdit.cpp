// The line editors below the panes: they show the current row and, for a
// text pair whose sides may be changed, edit its line in place.
#include <QApplication>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

bool IsLineBreak(QChar c) {
  return c == '\n' || c == '\r' || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}

// One row is one line: each line break that reaches an editor (pasted,
// dropped) becomes one blank, CR LF counting as one break. `pos`, when
// given, is a cursor position kept on the same character.
QString OneLine(const QString& text, int* pos = nullptr) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsLineBreak(text[i])) {
      out += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      if (pos && *pos > out.size() + 1) --*pos;  // the two characters became one
      ++i;
    }
    out += ' ';
  }
  return out;
}

class OneLineValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    if (std::any_of(input.cbegin(), input.cend(), IsLineBreak)) input = OneLine(input, &pos);
    return Acceptable;
  }
};

// A side's record in a line slot; the filler where the side has no line.
const ViewEntry* SlotRecord(int side, int slot) {
  const EntryArray& lines = Lines[side];
  return slot >= 0 && slot < static_cast<int>(lines.size()) ? lines[slot] : FillerRec;
}

}  // namespace

void MainWindow::SetupLineEditors() {
  FocusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == LeftLineEditor || now == RightLineEditor) CommitLineEdit();
      });
  auto* oneLine = new OneLineValidator(this);
  LeftLineEditor->setValidator(oneLine);
  RightLineEditor->setValidator(oneLine);
  connect(LeftLineEditor, &QLineEdit::textEdited, this,
          [this](const QString& t) { LineEditChanged(1, t); });
  connect(RightLineEditor, &QLineEdit::textEdited, this,
          [this](const QString& t) { LineEditChanged(2, t); });
}

bool MainWindow::LineEditorReadOnly(int side) const {
  const DisplayMode mode = GetDisplayMode();
  // Hex rows are a view of bytes, also beside a text side.
  return Settings.TextReadOnly || mode != DisplayMode::Text || HexPair || HexRows[side] ||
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

void MainWindow::TakeEditorSource(int row) {
  EditorFrom = {};
  if (FolderView || row < 0 || row >= LineRowCount) return;
  const int slot = LineRowMap[row];
  if (slot < 0 || slot >= LineCount) return;
  EditorFrom.Slot = slot;
  for (int side = 1; side <= 2; ++side) {
    EditorFrom.Record[side] = SlotRecord(side, slot);
    EditorFrom.Text[side] = EditorFrom.Record[side]->Text;
  }
}

bool MainWindow::EditorSourceHolds(int row) const {
  if (row < 0 || row >= LineRowCount || EditorFrom.Slot < 0 || EditorFrom.Slot >= LineCount ||
      LineRowMap[row] != EditorFrom.Slot)
    return false;
  for (int side = 1; side <= 2; ++side) {
    const ViewEntry* rec = SlotRecord(side, EditorFrom.Slot);
    if (rec != EditorFrom.Record[side] || rec->Text != EditorFrom.Text[side]) return false;
  }
  return true;
}

void MainWindow::SyncLineEditors() {
  if (FolderView || EditorRow < 0 || EditorSourceHolds(EditorRow)) return;
  RefreshLineEditors();
}

int MainWindow::RowOfRecord(int side, const ViewEntry* record) const {
  if (!record) return -1;
  for (int row = 0; row < LineRowCount; ++row)
    if (SlotRecord(side, LineRowMap[row]) == record) return row;
  return -1;
}

const ViewEntry* MainWindow::CurrentLine(int& side) const {
  const int row = Session_->CurrentRowFile;
  if (FolderView || row < 0 || row >= LineRowCount) return nullptr;
  for (const int s : {side, OtherSide(side)}) {
    const ViewEntry* rec = SlotRecord(s, LineRowMap[row]);
    if (!rec->Filler) {
      side = s;
      return rec;
    }
  }
  return nullptr;
}

void MainWindow::LineEditChanged(int side, const QString& text) {
  // The row the editor shows, and only with a current line.
  const int row = EditorRow;
  if (!DiffSelected || Session_->CurrentDiff < 0 || row < 0 || row >= LineRowCount ||
      LineEditorReadOnly(side))
    return;
  // The rows changed under the editor (or a compare is rebuilding them): the
  // keystroke is dropped and the editors show what the rows hold now.
  if (Busy || !EditorSourceHolds(row)) {
    RefreshLineEditors();
    return;
  }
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
  rec->Text = Utf8UnexpandEdit(rec->Text, OneLine(text).toStdString(), Settings.TextTabSize);
  // The row's old marks no longer fit its texts.
  ClearEntryMarkup(*Lines[1][slot]);
  ClearEntryMarkup(*Lines[2][slot]);
  Modified[side] = true;
  (side == 1 ? LeftImagePanel : RightImagePanel)->hide();
  const bool differs = LineIsFiller(1, row) || LineIsFiller(2, row) ||
                       Session().GetCompareLine(1, row) != Session().GetCompareLine(2, row);
  SetLineRowDiffFlag(row, differs);
  Session_->RecountTextDifferences();
  TakeEditorSource(row);  // the row holds what the editor shows now
  UpdateStatusBar();
  UpdateUIState();  // the difference navigation follows the count
  RepaintPanes();
}
