// The main window's interaction offscreen: difference navigation and its
// keys, find, go to line, selection by mouse, the difference bar, the
// clipboard, filters, the hover text and the context menu.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foldercompare/gui/CopyList.h"
#include "foundation/files/FileOps.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/FindDialog.h"
#include "mainwindow/gui/GoToLineDialog.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {

std::string SelectedOn(int side) {
  std::string s;
  for (int row = 0; row < GetRowCount(); ++row) s += IsRowSelected(side, row) ? '1' : '0';
  return s;
}

// Closes the next modal box once it is up and keeps its text and the window
// it belongs to.
void CloseNextBox(QString& text, QWidget** owner = nullptr) {
  QTimer::singleShot(0, [&text, owner] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) text = box->text();
      if (owner) *owner = w->parentWidget();
      w->close();
    }
  });
}

// Answers the next modal message box with a button once it is up.
// It looks again until the box is there.
void AnswerNextBox(QMessageBox::StandardButton answer, QString* text = nullptr, int tries = 200) {
  QTimer::singleShot(10, [answer, text, tries] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (tries > 0) AnswerNextBox(answer, text, tries - 1);
      return;
    }
    if (text) *text = box->text();
    // Clicked from the box's own event loop: a box still being shown would
    // otherwise be answered before it waits.
    if (QAbstractButton* b = box->button(answer))
      QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    else
      QMetaObject::invokeMethod(box, "close", Qt::QueuedConnection);
  });
}

// The side the status line names for the selected rows: 1 left, 2 right, 0
// none.
int SideInStatus(const MainWindow& w) {
  const QString text = Part<QLabel>(w, "StatusBarLabel")->text();
  if (text.contains(" (left)")) return 1;
  if (text.contains(" (right)")) return 2;
  return 0;
}

// The rows a page of the panes holds: what the vertical scroll bar pages by.
int PageRows(const MainWindow& w) { return Part<QScrollBar>(w, "VerticalScrollBar")->pageStep(); }

// One tick of a running timer, sent at once: what a tick does is checked
// without counting on the wall clock, which a loaded machine stretches.
void Tick(QTimer* timer) {
  QVERIFY(timer->isActive());
  QTimerEvent tick(timer->timerId());
  QCoreApplication::sendEvent(timer, &tick);
}

// How far each of a few ticks of the window's scrolling timer moves the top
// row.
QList<int> TickSteps(MainWindow& w, int ticks) {
  auto* timer = Part<QTimer>(w, "WheelTimer");
  QList<int> steps;
  for (int i = 0; i < ticks; ++i) {
    const int top = w.TopRow();
    Tick(timer);
    steps.append(w.TopRow() - top);
  }
  return steps;
}

// A menu item of the window by its caption.
QAction* MenuItem(const MainWindow& w, const QString& caption) {
  for (QAction* a : w.findChildren<QAction*>())
    if (a->text() == caption) return a;
  qFatal("the window has no menu item %s", qPrintable(caption));
  return nullptr;
}

// The first and last pixel rows of the bar's middle column in colour (-1:
// none).
std::pair<int, int> MarkRows(const QImage& bar, const QColor& colour) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < bar.height(); ++y) {
    if (bar.pixelColor(bar.width() / 2, y) != colour) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// A key pressed while the window has the keyboard: it goes to the window's
// widget that has the focus, as a user's key does.
void Press(MainWindow& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused && focused->window() == &w ? focused : &w, key, modifiers);
}

// The cursor goes into a line editor, as a click into it puts it there (the
// window must be the active one).
void EnterEditor(QLineEdit* editor) { editor->setFocus(Qt::MouseFocusReason); }

// The user types text over the whole line an editor shows.
void TypeOver(QLineEdit* editor, const QString& text) {
  EnterEditor(editor);
  editor->selectAll();
  QTest::keyClicks(editor, text);
}

// A point the window's layout gives (the coordinates the panes paint in),
// in the coordinates of the pane widget.
QPoint InPane(const QWidget* pane, int x, int y) { return QPoint(x, y) - pane->pos(); }

// The mouse moves over a widget with the buttons held (none: it hovers).
void MoveOver(QWidget* widget, const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

std::vector<std::string> Trashed;

bool RecordTrash(const std::string& name) {
  Trashed.push_back(name);
  return true;
}

// What the folder view hands to the copy, one text per item.
struct CopyRecorder : ICopyList {
  int Side = 0;
  int Runs = 0;
  std::vector<std::string> TargetRoots;
  std::vector<std::string> Items;
  void ClearCopyList(int sourceSide) override {
    Side = sourceSide;
    Items.clear();
  }
  void SetTargetRoots(const std::vector<std::string>& roots) override { TargetRoots = roots; }
  void AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                   const std::string& targetFolder, const std::string& targetName, int row,
                   std::int64_t sourceSize, std::int64_t targetSize) override {
    Items.push_back(sourceFolder + "|" + sourceName + " > " + targetFolder + "|" + targetName +
                    " row " + std::to_string(row) + " " + std::to_string(sourceSize) + "/" +
                    std::to_string(targetSize));
  }
  void RunCopy(const QPoint&) override { ++Runs; }
};

}  // namespace

class TstInteraction : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // Rows 1-2 and 5 differ (0-based); line 4 of the left stands alone.
  void TwoBlocks() { Compare("a\nb\nc\nd\ne\nf\ng\n", "a\nB\nC\ne\nF\ng\n"); }

  // A folder result of two pairs, l/ and r/: a.txt equal, b.txt differing;
  // the folder view shows it with the first row clicked.
  void FolderResultOfTwoFiles() {
    QDir(Dir_.path()).mkpath("l");
    QDir(Dir_.path()).mkpath("r");
    Write("l/a.txt", "a\n");
    Write("r/a.txt", "a\n");
    Write("l/b.txt", "one\ntwo\n");
    Write("r/b.txt", "one\nTWO\n");
    InitViewData();
    FolderView = true;
    Settings.FolderTreeView = false;
    TreeMode = false;
    MakeTree({{"/a.txt"}, {"/b.txt", false, true}});
    RootFolder[1] = Dir_.path().toStdString() + "/l/";
    RootFolder[2] = Dir_.path().toStdString() + "/r/";
    RowMapDirty = true;
    Window().SetDisplayMode(DisplayMode::Folder);
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  }

  // The middle of a row of a pane, in the pane's coordinates.
  QPoint RowPoint(int row, int x = 20) {
    return QPoint(x, (row - Window().TopRow() + 1) * Window().Layout().RowHeight +
                         Window().Layout().RowHeight / 2);
  }

  PaneView* Pane(int side) {
    return Part<PaneView>(Window(), side == 1 ? "LeftPane" : "RightPane");
  }
  QLineEdit* Editor(int side) {
    return Part<QLineEdit>(Window(), side == 1 ? "LeftLineEditor" : "RightLineEditor");
  }
  QString StatusLine() { return Part<QLabel>(Window(), "StatusBarLabel")->text(); }

  // The window becomes the active one: the line editors take the focus.
  bool Activate() {
    Window().activateWindow();
    return QTest::qWaitForWindowActive(&Window());
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  void NextAndPreviousDifferenceByKeys() {
    TwoBlocks();
    MainWindow& w = Window();
    QVERIFY(Activate());
    // The compare selects its first block.
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    const int side = SideInStatus(w);
    QVERIFY(side == 1 || side == 2);
    QCOMPARE(SelectedOn(side).substr(0, 5), std::string("01110"));
    QVERIFY(Part<QAction>(w, "NextDifferenceAction")->isEnabled());
    Press(w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentDiff, 5);
    QCOMPARE(w.Session().CurrentRowFile, 5);
    // F5 on the last difference: nothing moves.
    Press(w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentRowFile, 5);
    Press(w, Qt::Key_F6);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    QVERIFY(IsRowSelected(SideInStatus(w), 3));
    // The line editors show the block's first row, and an edit goes there.
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(Editor(1)->text(), QString("b"));
    TypeOver(Editor(1), "b2");
    QCOMPARE(GetLineRowText(1, 1), std::string("b2"));
    QCOMPARE(GetLineRowText(1, 5), std::string("f"));
    // F6 at the first block: nothing above it.
    Press(w, Qt::Key_F6);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    // While the settings dialog keeps the window busy the keys do nothing.
    Part<QAction>(w, "SettingsAction")->trigger();
    QVERIFY(OpenSettingsDialog);
    QVERIFY(!w.menuBar()->isEnabled());
    Press(w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    // Esc still asks the work to stop.
    QVERIFY(!w.IsStopRequested());
    Press(w, Qt::Key_Escape);
    QVERIFY(w.IsStopRequested());
    QVERIFY(OpenSettingsDialog->close());
    QVERIFY(w.menuBar()->isEnabled());
    // Ctrl+A selects every row of the active side.
    QTest::mouseClick(Pane(2), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    QCOMPARE(SideInStatus(w), 2);
    Press(w, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedOn(2), std::string(LineRowCount, '1'));
    QCOMPARE(SelectedOn(1), std::string(LineRowCount, '0'));
  }

  void FindForwardBackwardAndNotFound() {
    Compare("one\ntwo\nNeedle\nfour\nneedle\n", "one\ntwo\nthree\nfour\nfive\n");
    MainWindow& w = Window();
    ClearSelection(3);
    MenuItem(w, "Find ...")->trigger();
    auto* dialog = Part<FindDialog>(w, "FindWindow");
    QVERIFY(dialog->isVisible());
    dialog->SearchTextEdit->setText("needle");
    dialog->FindButton->click();
    QCOMPARE(w.Session().CurrentRowFile, 2);  // case ignored
    QVERIFY(IsRowSelected(1, 2));
    // Find next goes on below the hit.
    Part<QAction>(w, "FindNextAction")->trigger();
    QCOMPARE(w.Session().CurrentRowFile, 4);
    QCOMPARE(SelectedOn(1), std::string("00001"));
    // The label's ampersand is its mnemonic, not a character shown.
    const auto* what = qobject_cast<QLabel*>(
        static_cast<QGridLayout*>(dialog->layout())->itemAtPosition(0, 0)->widget());
    QVERIFY(what);
    QCOMPARE(what->buddy(), static_cast<QWidget*>(dialog->SearchTextEdit));
    // Up from the last hit with match case: only "Needle" on row 2 fits.
    dialog->UpRadio->setChecked(true);
    dialog->MatchCaseCheck->setChecked(true);
    dialog->SearchTextEdit->setText("Needle");
    dialog->FindButton->click();
    QCOMPARE(w.Session().CurrentRowFile, 2);
    // Nowhere: the message names the text; it belongs to the open dialog.
    QString shown;
    QWidget* owner = nullptr;
    dialog->SearchTextEdit->setText("absent");
    CloseNextBox(shown, &owner);
    dialog->FindButton->click();
    QCOMPARE(shown, QString("'absent' not found!"));
    QCOMPARE(owner, static_cast<QWidget*>(dialog));
    // Once the dialog is closed, to the window.
    dialog->close();
    shown.clear();
    owner = nullptr;
    CloseNextBox(shown, &owner);
    Part<QAction>(w, "FindNextAction")->trigger();
    QCOMPARE(shown, QString("'absent' not found!"));
    QCOMPARE(owner, static_cast<QWidget*>(&w));
  }

  // Home and End clear both selections: a search from the top finds the
  // line the selection had been on, and the status line names no selection.
  // A failed search that cleared the selection says so in the status line.
  void HomeAndEndClearTheSelection() {
    QByteArray left, right;
    for (int i = 1; i <= 120; ++i) {
      left += i == 50 ? QByteArray("ABC here\n") : "line " + QByteArray::number(i) + "\n";
      right += "line " + QByteArray::number(i) + "\n";
    }
    Compare(left, right);
    MainWindow& w = Window();
    ClearSelection(3);  // the compare selected the difference
    MenuItem(w, "Find ...")->trigger();
    auto* dialog = Part<FindDialog>(w, "FindWindow");
    dialog->SearchTextEdit->setText("abc");
    dialog->FindButton->click();
    dialog->close();
    QCOMPARE(w.Session().CurrentRowFile, 49);
    QVERIFY2(StatusLine().contains("1 selected line"), qPrintable(StatusLine()));
    for (Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
      SetRowSelected(2, 10, true);
      QTest::keyClick(&w, key);
      QCOMPARE(CountSelected(false), 0);
      QVERIFY(!IsRowSelected(1, 49) && !IsRowSelected(2, 10));
      QCOMPARE(w.Session().CurrentRowFile, -1);
      QVERIFY2(!StatusLine().contains("selected"), qPrintable(StatusLine()));
    }
    QCOMPARE(w.TopRow(), 1);
    QString shown;
    AnswerNextBox(QMessageBox::Ok, &shown);  // for the search that fails below
    Part<QAction>(w, "FindNextAction")->trigger();
    QCOMPARE(w.Session().CurrentRowFile, 49);
    QVERIFY(IsRowSelected(1, 49));
    QVERIFY2(StatusLine().contains("1 selected line"), qPrintable(StatusLine()));
    // Below the only hit: not found, and nothing stays selected.
    Part<QAction>(w, "FindNextAction")->trigger();
    QCOMPARE(shown, QString("'abc' not found!"));
    QCOMPARE(CountSelected(false), 0);
    QVERIFY2(!StatusLine().contains("selected"), qPrintable(StatusLine()));
  }

  // Find next goes on from the row the user selected since the last hit,
  // and from the top of the page when nothing is selected.
  void FindNextStartsAtTheSelectedRow() {
    Compare("needle\nx\nneedle\ny\nneedle\n", "a\nb\nc\nd\ne\n");
    MainWindow& w = Window();
    auto* findNext = Part<QAction>(w, "FindNextAction");
    ClearSelection(3);
    MenuItem(w, "Find ...")->trigger();
    auto* dialog = Part<FindDialog>(w, "FindWindow");
    dialog->SearchTextEdit->setText("needle");
    dialog->FindButton->click();
    dialog->close();
    QCOMPARE(w.Session().CurrentRowFile, 0);
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QCOMPARE(SelectedOn(1), std::string("00010"));
    findNext->trigger();
    QCOMPARE(w.Session().CurrentRowFile, 4);
    ClearSelection(3);
    QString shown;
    CloseNextBox(shown);
    findNext->trigger();
    QCOMPARE(w.Session().CurrentRowFile, 0);
    QVERIFY(shown.isEmpty());
    // No text to find: F3 has nothing to look for.
    MenuItem(w, "Find ...")->trigger();
    dialog->SearchTextEdit->clear();
    dialog->FindButton->click();
    QVERIFY(!findNext->isEnabled());
    // A text searched from the dialog and not found is still the one F3 looks for.
    dialog->SearchTextEdit->setText("absent");
    CloseNextBox(shown);
    dialog->FindButton->click();
    QCOMPARE(shown, QString("'absent' not found!"));
    QVERIFY(findNext->isEnabled());
    dialog->close();
  }

  void GotoLineChecksAndGoes() {
    TwoBlocks();
    MainWindow& w = Window();
    GoToLineDialog dialog(&w);
    dialog.MaxLeft = 7;
    dialog.MaxRight = 6;
    dialog.ApplySide();
    QCOMPARE(dialog.RangeLabel->text(), QString("Range: 1 .. 7"));
    dialog.LineNumberEdit->setText("0");
    QVERIFY(!dialog.GoToButton->isEnabled());
    QCOMPARE(dialog.NotInViewLabel->text(), QString("Line number is out of range!"));
    dialog.LineNumberEdit->setText("8");
    QVERIFY(!dialog.GoToButton->isEnabled());
    dialog.LineNumberEdit->setText("7");
    QVERIFY(dialog.GoToButton->isEnabled());
    dialog.RightSideRadio->setChecked(true);
    QCOMPARE(dialog.RangeLabel->text(), QString("Range: 1 .. 6"));
    QVERIFY(!dialog.GoToButton->isEnabled());
    // A line the filter hides.
    w.ApplyFilter(vfDiff);
    dialog.LeftSideRadio->setChecked(true);
    dialog.LineNumberEdit->setText("1");
    QCOMPARE(dialog.NotInViewLabel->text(),
             QString("Line number is not available in current filter!"));
    QVERIFY(!dialog.GoToButton->isEnabled());
    w.ApplyFilter(vfAll);
    // Going to line 4 of the right side: row 4, selected on the right only.
    w.GotoLineNumber(2, 4);
    QCOMPARE(w.Session().CurrentRowFile, 4);
    QCOMPARE(SideInStatus(w), 2);
    QCOMPARE(SelectedOn(2), std::string("0000100"));
    QCOMPARE(SelectedOn(1), std::string("0000000"));
  }

  void ClickShiftClickAndCtrlClickSelect() {
    TwoBlocks();
    MainWindow& w = Window();
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    QCOMPARE(SelectedOn(1), std::string("0100000"));
    QCOMPARE(SideInStatus(w), 1);
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::ShiftModifier, RowPoint(4));
    QCOMPARE(SelectedOn(1), std::string("0111100"));
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::ControlModifier, RowPoint(2));
    QCOMPARE(SelectedOn(1), std::string("0101100"));
    // A click on the other side clears this side's selection.
    QTest::mouseClick(Pane(2), Qt::LeftButton, Qt::NoModifier, RowPoint(6));
    QCOMPARE(SelectedOn(1), std::string("0000000"));
    QCOMPARE(SelectedOn(2), std::string("0000001"));
    QCOMPARE(SideInStatus(w), 2);
    QCOMPARE(Editor(2)->text(), QString("g"));
    // Below the last row: nothing stays selected.
    QTest::mouseClick(Pane(2), Qt::LeftButton, Qt::NoModifier, RowPoint(20));
    QCOMPARE(SelectedOn(2), std::string("0000000"));
    // Dragging selects from the pressed row to the row under the mouse.
    QTest::mousePress(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    MoveOver(Pane(1), RowPoint(3), Qt::LeftButton);
    QTest::mouseRelease(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QCOMPARE(SelectedOn(1), std::string("1111000"));
  }

  void CopiesSelectedLinesToTheClipboard() {
    TwoBlocks();
    MainWindow& w = Window();
    // A click makes the side the active one; then the rows to copy.
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    ClearSelection(3);
    for (int row : {0, 1, 3}) SetRowSelected(1, row, true);
    w.CopySelectionToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\nb\nd\n"));
    // The right side of row 3 is a filler: an empty line stands for it.
    QTest::mouseClick(Pane(2), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    ClearSelection(3);
    for (int row : {2, 3, 4}) SetRowSelected(2, row, true);
    w.CopySelectionToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("C\n\ne\n"));
  }

  void FiltersChangeTheRowMapAndDropHiddenSelections() {
    TwoBlocks();
    MainWindow& w = Window();
    ClearSelection(3);
    SelectAllRows(1);
    w.SwitchFilter(vfDiff);
    QCOMPARE(LineRowCount, 4);
    QCOMPARE(CountSelected(false), 4);  // the equal rows are no longer selected
    QCOMPARE(w.windowTitle(), QString(" Velloran   -   Show different lines "));
    w.SwitchFilter(-1);  // the button goes back to all rows
    QCOMPARE(LineRowCount, 7);
    QCOMPARE(TextFilter, vfAll);
    w.SwitchFilter(-1);  // and again to the filter before
    QCOMPARE(TextFilter, vfDiff);
    w.SwitchFilter(vfOrphan);
    QCOMPARE(LineRowCount, 1);
    QCOMPARE(CountSelected(false), 1);
  }

  // File view mode drops the fillers (and the selection): the rows are
  // numbered anew, so no stale current row is left for the line editors to
  // write into; the line clicked next is the one edited.
  void FileViewModeLeavesNoStaleLineForTheEditors() {
    Compare("a\nb\nc\nd\n", "a\nX\nb\nc\nd\n");  // rows a, -/X, b, c, d
    MainWindow& w = Window();
    QVERIFY(Activate());
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QCOMPARE(Editor(1)->text(), QString("c"));
    w.ToggleViewMode();  // rows a, b, c, d
    QVERIFY(FileViewMode);
    QCOMPARE(w.Session().CurrentRowFile, -1);
    QVERIFY(Editor(1)->text().isEmpty());
    TypeOver(Editor(1), "x");
    QCOMPARE(GetLineRowText(1, 2), std::string("c"));
    QCOMPARE(GetLineRowText(1, 3), std::string("d"));
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    QCOMPARE(Editor(1)->text(), QString("c"));
    TypeOver(Editor(1), "c2");
    QCOMPARE(GetLineRowText(1, 2), std::string("c2"));
    QCOMPARE(GetLineRowText(1, 3), std::string("d"));
    w.ToggleViewMode();
    QVERIFY(!FileViewMode);
  }

  // A filter numbers the rows anew: the current row, the anchor and the line
  // editors follow the selected line, and an edit reaches that line.
  void FilterKeepsTheCurrentLineForTheEditors() {
    TwoBlocks();
    MainWindow& w = Window();
    QVERIFY(Activate());
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    QCOMPARE(w.Session().CurrentDiff, 2);
    w.SwitchFilter(vfDiff);  // rows b, c, d, f
    QCOMPARE(w.Session().CurrentRowFile, 1);
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(Editor(1)->text(), QString("c"));
    TypeOver(Editor(1), "c2");
    QCOMPARE(GetLineRowText(1, 1), std::string("c2"));
    QCOMPARE(GetLineRowText(1, 2), std::string("d"));
    // With nothing selected there is no current line to edit.
    w.SwitchFilter(vfAll);
    ClearSelection(3);
    w.SwitchFilter(vfDiff);
    QCOMPARE(w.Session().CurrentDiff, -1);
    QVERIFY(Editor(1)->text().isEmpty());
  }

  void DiffBarMarksAtTheirHeights() {
    QByteArray left, right;
    for (int i = 1; i <= 300; ++i) {
      left += "line " + QByteArray::number(i) + "\n";
      right += (i == 250 ? "changed" : "line " + QByteArray::number(i)) + "\n";
    }
    Settings.TextSelectFirstDifference = false;
    Compare(left, right);
    MainWindow& w = Window();
    auto* barWidget = Part<QWidget>(w, "DiffBarWidget");
    QVERIFY(barWidget->isVisible());
    const QImage bar = barWidget->grab().toImage();
    // The bar's pixel rows below its frame line stand for the 300 rows.
    const double scale = (bar.height() - 2) / 300.0;
    const int y = static_cast<int>(std::nearbyint(249 * scale)) + 1;
    const QColor diff = ToQColor(w.ActiveColors().DiffCol);
    QCOMPARE(bar.pixelColor(bar.width() / 2, y), diff);
    // Far from the mark: the background colour.
    QVERIFY(bar.pixelColor(bar.width() / 2, bar.height() * 3 / 4 + 20) != diff);
    // The only mark, a row's share of the bar high.
    const auto [first, last] = MarkRows(bar, diff);
    QCOMPARE(first, y - 1);
    QVERIFY2(last - first <= static_cast<int>(std::nearbyint(scale)),
             qPrintable(QString("%1..%2").arg(first).arg(last)));
    // A click on the mark scrolls the difference into the page.
    QTest::mouseClick(barWidget, Qt::LeftButton, Qt::NoModifier, QPoint(bar.width() / 2, y));
    QVERIFY(w.TopRow() <= 250 && w.TopRow() + PageRows(w) > 250);
  }

  // A click on the stripe of a difference on the last page shows it: the
  // top row cannot centre the thumb there.
  void DiffBarClickShowsTheLastDifferences_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("changed");
    QTest::newRow("76 rows, last") << 76 << 76;
    QTest::newRow("76 rows, 70") << 76 << 70;
    QTest::newRow("100000 rows, last") << 100000 << 100000;
    QTest::newRow("100000 rows, near the end") << 100000 << 99800;
  }
  void DiffBarClickShowsTheLastDifferences() {
    QFETCH(int, rows);
    QFETCH(int, changed);
    QByteArray left, right;
    for (int i = 1; i <= rows; ++i) {
      const QByteArray line = "line " + QByteArray::number(i) + "\n";
      left += line;
      right += i == changed ? QByteArray("changed\n") : line;
    }
    Settings.TextSelectFirstDifference = false;
    Compare(left, right);
    MainWindow& w = Window();
    auto* barWidget = Part<QWidget>(w, "DiffBarWidget");
    QVERIFY(barWidget->isVisible());
    const QImage bar = barWidget->grab().toImage();
    QVERIFY(PageRows(w) < rows);
    // The stripe's first pixel row (row 0's lies below the frame line); the
    // bar's pixel rows below the frame stand for all the rows.
    const double scale = (bar.height() - 2) / static_cast<double>(rows);
    const int y = std::max(static_cast<int>(std::nearbyint((changed - 1) * scale)), 1);
    const QColor diff = ToQColor(w.ActiveColors().DiffCol);
    QCOMPARE(bar.pixelColor(bar.width() / 2, y), diff);
    // The only mark, a row's share of the bar high.
    const auto [first, last] = MarkRows(bar, diff);
    QCOMPARE(first, y);
    QVERIFY2(last - first <= static_cast<int>(std::nearbyint(scale)),
             qPrintable(QString("%1..%2").arg(first).arg(last)));
    QTest::mouseClick(barWidget, Qt::LeftButton, Qt::NoModifier, QPoint(bar.width() / 2, y));
    QVERIFY2(w.TopRow() <= changed && w.TopRow() + PageRows(w) > changed,
             qPrintable(QString("top %1, page %2").arg(w.TopRow()).arg(PageRows(w))));
  }

  void HoverShowsTheWholeTextOfItsSide() {
    const QByteArray longLeft = QByteArray(400, 'L') + "\n";
    const QByteArray longRight = QByteArray(400, 'R') + "\n";
    Compare("short\n" + longLeft, "short\n" + longRight);
    MainWindow& w = Window();
    auto* hover = Part<HoverTextWindow>(w, "HoverWindow");
    const PaneLayout& l = w.Layout();
    // A text that fits: no hover text.
    MoveOver(Pane(1), InPane(Pane(1), l.TextLeftX + 20, l.PaneTop + l.RowHeight / 2));
    QVERIFY(!hover->DelayTimer.isActive());
    // The long row on the right: the right side's text, wrapped.
    MoveOver(Pane(2), InPane(Pane(2), l.TextRightX + 20, l.PaneTop + l.RowHeight + 2));
    QVERIFY(hover->DelayTimer.isActive());
    QCOMPARE(hover->HoverRow, 1);
    std::string joined;
    for (const std::string& line : hover->Lines) joined += line;
    QVERIFY(!joined.empty());
    QCOMPARE(joined, std::string(joined.size(), 'R'));
    QVERIFY(hover->LineCount <= 7);
    // The same row on the left: the left side's text.
    MoveOver(Pane(1), InPane(Pane(1), l.TextLeftX + 20, l.PaneTop + l.RowHeight + 2));
    QCOMPARE(hover->Lines.front().front(), 'L');
  }

  // A dialog in front of the main window, modal or the settings dialog the
  // main window waits for, never has the hover text drawn over it.
  void HoverTextStaysBehindTheDialogsInFront() {
    Compare("short\n" + QByteArray(400, 'L') + "\n", "short\n" + QByteArray(400, 'R') + "\n");
    MainWindow& w = Window();
    auto* hover = Part<HoverTextWindow>(w, "HoverWindow");
    const PaneLayout& l = w.Layout();
    const QPoint longRow = InPane(Pane(2), l.TextRightX + 20, l.PaneTop + l.RowHeight + 2);
    auto hoverAgain = [&] {
      hover->HideHoverText();
      MoveOver(Pane(2), longRow);
      // The mouse where the text comes, so it stays.
      QCursor::setPos(hover->pos() + QPoint(5, 5));
    };
    // Shown, then a modal dialog comes: the text goes.
    QVERIFY(Activate());
    hoverAgain();
    QTRY_VERIFY(hover->isVisible());
    {
      QDialog modal(&w);
      modal.setWindowModality(Qt::ApplicationModal);
      modal.show();
      QVERIFY(QTest::qWaitForWindowActive(&modal));
      QVERIFY(!hover->isVisible());
      // Waiting to show when the dialog came: it stays hidden.
      MoveOver(Pane(2), longRow);
      QTest::qWait(QApplication::styleHints()->mouseDoubleClickInterval() + 100);
      QVERIFY(!hover->isVisible());
    }
    QVERIFY(Activate());
    hoverAgain();
    QVERIFY(hover->DelayTimer.isActive());
    w.OpenSettings();
    QVERIFY(OpenSettingsDialog);
    QVERIFY(QTest::qWaitForWindowActive(OpenSettingsDialog));
    QTest::qWait(QApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QVERIFY(!hover->isVisible());
    hoverAgain();
    QTest::qWait(QApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QVERIFY(!hover->isVisible());
    OpenSettingsDialog->CancelClicked();
  }

  void ContextMenuSelectsAndNamesTheTarget() {
    TwoBlocks();
    MainWindow& w = Window();
    auto* copyLines = Part<QAction>(w, "CopyLinesAction");
    auto* lineMenu = Part<QMenu>(w, "LineMenu");
    ClearSelection(3);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    QTest::mouseClick(Pane(1), Qt::RightButton, Qt::NoModifier, RowPoint(2));
    QVERIFY(IsRowSelected(1, 2));
    QCOMPARE(w.Session().CurrentRowFile, 2);  // the menu's commands act on the clicked row
    QCOMPARE(copyLines->text(), QString("Copy line to right pane ..."));
    lineMenu->close();
    SetRowSelected(1, 1, true);
    QTest::mouseClick(Pane(1), Qt::RightButton, Qt::NoModifier, RowPoint(2));
    QCOMPARE(SelectedOn(1), std::string("0110000"));  // a selected row keeps the selection
    QCOMPARE(copyLines->text(), QString("Copy lines to right pane ..."));
    QVERIFY(copyLines->isEnabled());
    lineMenu->close();
    // Read-only pairs take no copied lines, from the menu as from the button.
    Settings.TextReadOnly = true;
    QTest::mouseClick(Pane(1), Qt::RightButton, Qt::NoModifier, RowPoint(2));
    QVERIFY(!copyLines->isEnabled());
    lineMenu->close();
    Settings.TextReadOnly = false;
  }

  // However a row comes to be selected, the line editors show it, the status
  // line tells the new selection, and an edit goes into the row shown.
  void EveryWayOfSelectingARowRefreshesTheEditorsAndStatusLine() {
    TwoBlocks();  // left rows: a b c d e f g
    MainWindow& w = Window();
    // The text find next looks for.
    MenuItem(w, "Find ...")->trigger();
    auto* dialog = Part<FindDialog>(w, "FindWindow");
    dialog->SearchTextEdit->setText("g");
    dialog->FindButton->click();
    dialog->close();
    QVERIFY(Activate());
    struct Way {
      const char* name;
      std::function<void()> select;
      int row;
    };
    const std::vector<Way> ways = {
        {"click", [&] { QTest::mouseClick(Pane(1), Qt::LeftButton, {}, RowPoint(1)); }, 1},
        {"right-click",
         [&] {
           QTest::mouseClick(Pane(1), Qt::RightButton, {}, RowPoint(0));
           Part<QMenu>(w, "LineMenu")->close();
         },
         0},
        {"previous difference key", [&] { Press(w, Qt::Key_F6); }, 5},
        {"find", [&] { Part<QAction>(w, "FindNextAction")->trigger(); }, 6},
        {"go to line", [&] { w.GotoLineNumber(1, 3); }, 2},
    };
    for (const Way& way : ways) {
      // From three selected rows, the editor on the last of them.
      QTest::mouseClick(Pane(1), Qt::LeftButton, {}, RowPoint(4));
      QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::ShiftModifier, RowPoint(6));
      QCOMPARE(Editor(1)->text(), QString::fromUtf8(GetLineRowText(1, 6)));
      const QString before = StatusLine();
      QVERIFY(before.contains("3 selected lines"));
      const std::string text = std::string(GetLineRowText(1, way.row));
      way.select();
      QVERIFY2(IsRowSelected(SideInStatus(w), way.row), way.name);
      QVERIFY2(Editor(1)->text() == QString::fromStdString(text), way.name);
      const QString shown = StatusLine();
      QVERIFY2(shown != before, way.name);
      // The line is already what the window writes when asked anew (here by
      // a mouse button let go over the pane).
      QMouseEvent release(QEvent::MouseButtonRelease, RowPoint(0),
                          Pane(1)->mapToGlobal(RowPoint(0)), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(Pane(1), &release);
      QVERIFY2(StatusLine() == shown, way.name);
      Editor(1)->setFocus();
      QTRY_VERIFY(Editor(1)->hasFocus());
      Editor(1)->end(false);
      QTest::keyClicks(Editor(1), "!");
      QVERIFY2(GetLineRowText(1, way.row) == text + "!", way.name);
      QCOMPARE(GetLineRowText(1, 4), std::string("e"));
    }
  }

  void DeleteMovesFilesToTheTrashAndUpdatesTheRows() {
    MainWindow& w = Window();
    InitViewData();
    FolderView = true;
    Settings.FolderTreeView = false;
    TreeMode = false;
    MakeTree({{"/same.txt"}, {"/only-left.txt", false, true, esOK, esFileNotFound}, {"/z.txt"}});
    // z.txt is listed but gone from the disk.
    QDir(Dir_.path()).mkpath("left");
    Write("left/same.txt", "x");
    Write("left/only-left.txt", "y");
    const std::string root = Dir_.path().toStdString() + "/left/";
    RootFolder[1] = root;
    RootFolder[2] = Dir_.path().toStdString() + "/right/";
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    QCOMPARE(FolderRowCount, 3);
    w.Session().DiffCount = 1;
    Trashed.clear();
    ffSetTrashFunction(&RecordTrash);
    // The left pane is the one the user works in.
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    for (int row = 0; row < 3; ++row) SetRowSelected(1, row, true);
    AnswerNextBox(QMessageBox::No);
    w.DeleteFilesOrClosePair();
    QVERIFY(Trashed.empty());  // refused: nothing goes
    AnswerNextBox(QMessageBox::Yes);
    QString failure;
    QTimer::singleShot(50, [&failure] { AnswerNextBox(QMessageBox::Ok, &failure); });
    w.DeleteFilesOrClosePair();
    ffSetTrashFunction(nullptr);
    QCOMPARE(Trashed, (std::vector<std::string>{root + "same.txt", root + "only-left.txt"}));
    QCOMPARE(int(GetRowStatus(1, 0)), int(esDeleted));
    // The file that could not go is named and its row stays as it was.
    QVERIFY(failure.contains("z.txt"));
    QCOMPARE(int(GetRowStatus(1, 2)), int(esOK));
    // The equal file deleted on one side now differs; the orphan deleted is no difference.
    QVERIFY(RowHasDifference(0));
    QVERIFY(!RowHasDifference(1));
    QCOMPARE(w.Session().DiffCount, 1);
    // Only the row that failed stays selected.
    QCOMPARE(CountSelected(false), 1);
    QVERIFY(IsRowSelected(1, 2));
  }

  // The copy window reports each row it copied back to the window.
  void CopiedRowsMatchTheirSource() {
    MainWindow& w = Window();
    InitViewData();
    FolderView = true;
    Settings.FolderTreeView = false;
    TreeMode = false;
    MakeTree({{"/sub", true, true, esFolder, esPathNotFound},
              {"/sub/new.txt", false, true, esOK, esPathNotFound},
              {"/same.txt"}});
    Settings.FolderDifferencesOnly = false;
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    int row = -1;
    for (int r = 0; r < FolderRowCount; ++r)
      if (RowToEntry(r) == 1) row = r;
    QVERIFY(row >= 0);
    w.Session().DiffCount = 2;
    FolderWindowHost& host = w;
    host.RowCopied(row, 1, true);
    QCOMPARE(int(GetRowStatus(2, row)), int(esOK));
    QCOMPARE(GetRowTime(2, row), GetRowTime(1, row));
    QCOMPARE(GetRowSize(2, row), GetRowSize(1, row));
    QVERIFY(!RowHasDifference(row));
    QCOMPARE(w.Session().DiffCount, 1);
    // The folder that was missing on the right is there now.
    QCOMPARE(int(Entries[2][0]->Status), int(esFolder));
    // Out of range: nothing changes.
    host.RowCopied(7, 1, true);
    host.RowCopied(-1, 1, true);
    QCOMPARE(w.Session().DiffCount, 1);
  }

  void CopyToHandsTheSelectedFilesToTheCopy() {
    MainWindow& w = Window();
    InitViewData();
    FolderView = true;
    Settings.FolderTreeView = false;
    TreeMode = false;
    MakeTree({{"/a.txt"},
              {"/new.txt", false, true, esOK, esFileNotFound},
              {"/gone.txt", false, true, esFileNotFound, esOK}});
    RootFolder[1] = "/l/";
    RootFolder[2] = "/r/";
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    QCOMPARE(FolderRowCount, 3);
    CopyRecorder copy;
    w.SetCopyList(&copy);
    // The files of the right pane.
    QTest::mouseClick(Pane(2), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    for (int row = 0; row < 3; ++row) SetRowSelected(2, row, true);
    Part<QAction>(w, "CopyFilesAction")->trigger();
    // From the right: the file missing there is left out and deselected; a
    // missing target has no size.
    QCOMPARE(copy.Runs, 1);
    QCOMPARE(copy.Side, 2);
    QCOMPARE(copy.TargetRoots,
             std::vector<std::string>{"/l/"});  // nothing below it is reached through a link
    QCOMPARE(copy.Items, (std::vector<std::string>{"/r/|a.txt > /l/|a.txt row 0 10/10",
                                                   "/r/|gone.txt > /l/|gone.txt row 2 30/-1"}));
    QVERIFY(!IsRowSelected(2, 1));
    // A folder compared with itself: no file is copied onto itself.
    RootFolder[2] = "/l/";
    copy.Items.clear();
    for (int row = 0; row < 3; ++row) SetRowSelected(2, row, true);
    w.CopyToOtherSide();
    QVERIFY(copy.Items.empty());
    QCOMPARE(copy.Runs, 1);
    QCOMPARE(CountSelected(false), 0);
    w.SetCopyList(nullptr);
  }

  void CopyingLinesIntoTheOtherFile() {
    // Plain ASCII sides read as ANSI, which may be changed.
    Compare("first\nold\nonly left\nend\n", "first\nnew\nend\nextra\n");
    MainWindow& w = Window();
    QCOMPARE(int(FileType[1]), 2);
    QCOMPARE(int(FileType[2]), 2);
    // The lines of the left pane go.
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    ClearSelection(3);
    for (int row = 0; row < LineRowCount; ++row) SetRowSelected(1, row, true);
    AnswerNextBox(QMessageBox::Yes);
    w.CopyToOtherSide();
    // The right side is now the left file; its extra line went with its filler row.
    QVERIFY(Modified[2]);
    QVERIFY(!Modified[1]);
    QCOMPARE(SideLineCount[2], 4);
    QCOMPARE(LineCount, 4);
    QCOMPARE(w.Session().DiffCount, 0);
    for (int row = 0; row < LineRowCount; ++row)
      QCOMPARE(GetLineRowText(2, row), GetLineRowText(1, row));
    // A UTF-8 side is copied from like any other.
    Compare("\xc3\xa9t\xc3\xa9\nb\n", "\xc3\xa9t\xc3\xa9\nc\n");
    QCOMPARE(int(FileType[1]), int(fkUtf8));
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    ClearSelection(3);
    SetRowSelected(1, 1, true);
    QString shown;
    AnswerNextBox(QMessageBox::Yes, &shown);
    w.CopyToOtherSide();
    QCOMPARE(shown, QString("Copy the selected line(s) from left pane into right pane?"));
    QCOMPARE(GetLineRowText(2, 1), std::string("b"));
    // An ANSI line goes into a UTF-8 file, which keeps its encoding when saved.
    Compare("ete\nb\n", "\xc3\xa9t\xc3\xa9\nc\n");
    QCOMPARE(int(FileType[1]), 2);
    QVERIFY(FileType[2] != 2);
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    ClearSelection(3);
    SetRowSelected(1, 1, true);
    AnswerNextBox(QMessageBox::Yes);
    w.CopyToOtherSide();
    QVERIFY(Modified[2]);
    QCOMPARE(GetLineRowText(2, 1), std::string("b"));
    w.SaveFile(2);
    QVERIFY(!Modified[2]);
    QFile saved(Dir_.filePath("right.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("\xc3\xa9t\xc3\xa9\nb\n"));
  }

  void NextAndPreviousFileOfTheFolderResult() {
    MainWindow& w = Window();
    FolderResultOfTwoFiles();
    auto* previous = Part<QAction>(w, "PreviousFileTool");
    auto* next = Part<QAction>(w, "NextFileTool");
    w.NextPrevFile(true);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QCOMPARE(FileName[1], std::string("b.txt"));
    QCOMPARE(FileFolder[2], RootFolder[2]);
    QCOMPARE(GetLineRowText(2, 1), std::string("TWO"));
    // The tools name the files before and after the folder row shown now.
    QVERIFY(previous->isEnabled());
    QCOMPARE(previous->toolTip(), QString(" Goto previous file:  a.txt "));
    QVERIFY(!next->isEnabled());
    w.NextPrevFile(false);
    QCOMPARE(FileName[1], std::string("a.txt"));
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    QCOMPARE(next->toolTip(), QString(" Goto next file:  b.txt "));
    // Past the first file: the walk ends and the pair stays.
    w.NextPrevFile(false);
    QCOMPARE(FileName[1], std::string("a.txt"));
    QVERIFY(!previous->isEnabled());
    QCOMPARE(next->toolTip(), QString(" Goto next file:  b.txt "));
  }

  void ReloadingCommandsAskAboutAnEditedPaneFirst() {
    MainWindow& w = Window();
    FolderResultOfTwoFiles();
    w.NextPrevFile(true);
    QCOMPARE(FileName[1], std::string("b.txt"));
    std::vector<int> replies;
    int asked = 0;
    w.SetMessageHook([&](const std::string&, int) {
      ++asked;
      const int r = replies.empty() ? int(QMessageBox::Cancel) : replies.front();
      if (!replies.empty()) replies.erase(replies.begin());
      return r;
    });
    // The edit stays while the question is cancelled: neither the hex view
    // nor the previous file replaces the lines.
    auto* hex = Part<QAction>(w, "HexTool");
    Modified[2] = true;
    hex->trigger();
    QCOMPARE(asked, 1);
    QVERIFY(!w.Session().HexMode);
    QVERIFY(!hex->isChecked());
    QVERIFY(Modified[2]);
    w.NextPrevFile(false);
    QCOMPARE(asked, 2);
    QCOMPARE(FileName[1], std::string("b.txt"));
    QCOMPARE(Part<QAction>(w, "PreviousFileTool")->toolTip(),
             QString(" Goto previous file:  a.txt "));
    QVERIFY(Modified[2]);
    // Dropping the edit lets the command go on.
    replies = {QMessageBox::No};
    w.NextPrevFile(false);
    QCOMPARE(FileName[1], std::string("a.txt"));
    QVERIFY(!Modified[2]);
    w.SetMessageHook(nullptr);
  }

  void ImageMouseDragsXorsAndCloses() {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QVERIFY(picture.save(Dir_.filePath("a.png")));
    QVERIFY(picture.save(Dir_.filePath("b.png")));
    MainWindow& w = Window();
    w.OpenSideFile(1, Dir_.filePath("a.png").toStdString());
    w.OpenSideFile(2, Dir_.filePath("b.png").toStdString());
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Picture);
    QVERIFY(Part<QAction>(w, "XorLeftTool")->isEnabled());
    auto* left = Part<ImagePanel>(w, "LeftImagePanel");
    auto* right = Part<ImagePanel>(w, "RightImagePanel");
    w.ZoomOneToOne();
    QVERIFY2(StatusLine().contains("Zoom: 100%"), qPrintable(StatusLine()));
    const QRect before = left->ImageRect();
    const QRect beforeRight = right->ImageRect();
    // Dragging moves both pictures by the mouse's way.
    QTest::mousePress(left, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    MoveOver(left, QPoint(20, 15), Qt::LeftButton);
    QTest::mouseRelease(left, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QCOMPARE(left->ImageRect().topLeft(), before.topLeft() + QPoint(10, 5));
    QCOMPARE(right->ImageRect().topLeft(), beforeRight.topLeft() + QPoint(10, 5));
    // Ctrl+click: equal pixels turn black on the clicked side only.
    QTest::mouseClick(left, Qt::LeftButton, Qt::ControlModifier, QPoint(1, 1));
    const QRect r = left->ImageRect();
    QCOMPARE(left->grab().toImage().pixelColor(r.center()), QColor(Qt::black));
    QCOMPARE(right->grab().toImage().pixelColor(right->ImageRect().center()), QColor(200, 40, 40));
    // 1:1 puts both pictures back in their places.
    w.ZoomOneToOne();
    QCOMPARE(left->ImageRect(), before);
    QCOMPARE(right->ImageRect(), beforeRight);
    // A right click closes the pair.
    QTest::mouseClick(right, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
  }

  void DragPastThePaneScrollsAndMiddleButtonPans() {
    // Far more rows than the scrolling below can reach while the test looks.
    QByteArray text;
    for (int i = 1; i <= 5000; ++i) text += "line " + QByteArray::number(i) + "\n";
    Settings.TextSelectFirstDifference = false;
    Compare(text, text);
    MainWindow& w = Window();
    const PaneLayout& l = w.Layout();
    const int rh = l.RowHeight;
    PaneView* pane = Pane(1);
    const int x = l.TextLeftX + 10;
    auto* timer = Part<QTimer>(w, "WheelTimer");
    QTest::mousePress(pane, Qt::LeftButton, Qt::NoModifier, InPane(pane, x, l.PaneTop + 2));
    QVERIFY(!timer->isActive());
    // Three rows below the pane: the view scrolls down four rows a tick and
    // the selection follows to the last row shown.
    MoveOver(pane, InPane(pane, x, l.PaneBottom + 3 * rh), Qt::LeftButton);
    QCOMPARE(TickSteps(w, 3), QList<int>({4, 4, 4}));
    QCOMPARE(w.TopRow(), 13);
    // Left alone, the timer goes on scrolling by the same steps.
    QTRY_VERIFY(w.TopRow() > 13);
    QTest::mouseRelease(pane, Qt::LeftButton, Qt::NoModifier,
                        InPane(pane, x, l.PaneBottom + 3 * rh));
    const int top = w.TopRow();
    QCOMPARE((top - 1) % 4, 0);
    const int last = top + PageRows(w) - 2;
    QVERIFY(IsRowSelected(1, 0) && IsRowSelected(1, last));
    QVERIFY(!IsRowSelected(1, last + 1));
    // Let go: the scrolling stops, and the mouse no longer selects.
    QVERIFY(!timer->isActive());
    QTest::qWait(300);
    QCOMPARE(w.TopRow(), top);
    MoveOver(pane, InPane(pane, x, l.PaneTop + 2 * rh));
    QVERIFY(IsRowSelected(1, 0) && IsRowSelected(1, last));
    // The middle button: 50 pixels above the anchor scrolls up five rows a tick.
    w.ScrollTopTo(3000);
    QCOMPARE(w.TopRow(), 3000);
    QTest::mousePress(pane, Qt::MiddleButton, Qt::NoModifier, InPane(pane, x, 300));
    QCOMPARE(w.cursor().shape(), Qt::SizeVerCursor);
    QCOMPARE(TickSteps(w, 1), QList<int>({0}));  // not moved yet: no scrolling
    MoveOver(pane, InPane(pane, x, 250), Qt::MiddleButton);
    QCOMPARE(TickSteps(w, 3), QList<int>({-5, -5, -5}));
    QCOMPARE(w.TopRow(), 2985);
    QTRY_VERIFY(w.TopRow() < 2985);
    QTest::mouseRelease(pane, Qt::MiddleButton, Qt::NoModifier, InPane(pane, x, 250));
    QCOMPARE((3000 - w.TopRow()) % 5, 0);
    QVERIFY(w.cursor().shape() != Qt::SizeVerCursor);
    QVERIFY(!timer->isActive());
    const int panned = w.TopRow();
    QTest::qWait(300);
    QCOMPARE(w.TopRow(), panned);
  }

  // The status line's position is the row gone to, by Ctrl+G and the
  // dialog as the user does it: on the page shown (the page stays) and
  // beyond it (the page moves). Home then shows the page's first row again.
  void GoToLineShowsItsRowInTheStatusLine() {
    QByteArray text;
    for (int line = 1; line <= 200; ++line) text += "line " + QByteArray::number(line) + "\n";
    Compare(text, text);
    MainWindow& w = Window();
    QVERIFY(Activate());
    QVERIFY(w.Layout().RowSlots() > 12);
    // Ctrl+G, the number typed where the dialog put the cursor, Enter; a
    // dialog that never takes the keys is closed after two seconds.
    const auto goTo = [&](const char* number) {
      QTimer poll;
      int ticks = 0;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<GoToLineDialog*>(QApplication::activeModalWidget());
        QWidget* edit = QApplication::focusWidget();
        if (dialog && edit && edit->window() == dialog) {
          poll.stop();
          QTest::keyClicks(edit, number);
          QTest::keyClick(edit, Qt::Key_Return);
        } else if (++ticks > 200 && dialog) {
          dialog->reject();
        }
      });
      poll.start(10);
      Press(w, Qt::Key_G, Qt::ControlModifier);
    };
    goTo("12");
    QCOMPARE(w.Session().CurrentRowFile, 11);
    QCOMPARE(w.TopRow(), 1);
    QVERIFY2(StatusLine().startsWith("  12:01 |"), qPrintable(StatusLine()));
    QVERIFY(Activate());  // the window manager gives the keyboard back
    goTo("150");
    QCOMPARE(w.Session().CurrentRowFile, 149);
    QVERIFY(w.TopRow() > 1);
    QVERIFY2(StatusLine().startsWith(" 150:01 |"), qPrintable(StatusLine()));
    QVERIFY(Activate());
    Press(w, Qt::Key_Home);
    QVERIFY2(StatusLine().startsWith("   1:01 |"), qPrintable(StatusLine()));
    // A picture pair opened next has no rows: no row of the text pair
    // before it is its position.
    QVERIFY(Activate());
    goTo("12");
    QVERIFY2(StatusLine().startsWith("  12:01 |"), qPrintable(StatusLine()));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QVERIFY(picture.save(Dir_.filePath("a.png")));
    w.OpenSideFile(1, Dir_.filePath("a.png").toStdString());
    w.OpenSideFile(2, Dir_.filePath("a.png").toStdString());
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Picture);
    QVERIFY2(StatusLine().startsWith("   1:01 |"), qPrintable(StatusLine()));
  }

  void GotoLineDialogRunsFromTheCommand() {
    TwoBlocks();
    MainWindow& w = Window();
    auto shownDialog = [&w] { return w.findChild<GoToLineDialog*>("GoToLineWindow"); };
    QTimer::singleShot(20, [&] {
      GoToLineDialog* dialog = shownDialog();
      QVERIFY(dialog && dialog->isVisible());
      dialog->LineNumberEdit->setText("6");
      QMetaObject::invokeMethod(dialog->GoToButton, "click", Qt::QueuedConnection);
    });
    w.OpenGoToLineDialog();
    QCOMPARE(w.Session().CurrentRowFile, 5);
    QVERIFY(IsRowSelected(1, 5));
    // Moved by the user, the dialog opens there the next time.
    const QPoint placed(123, 77);
    shownDialog()->move(placed);
    QPoint shownAt;
    QTimer::singleShot(20, [&] {
      shownAt = shownDialog()->pos();
      QMetaObject::invokeMethod(shownDialog()->CancelButton, "click", Qt::QueuedConnection);
    });
    w.OpenGoToLineDialog();
    QCOMPARE(shownAt, placed);
  }

  // A line longer than the editor shows from its start, where it is read.
  void LineEditorsShowTheStartOfALongLine() {
    Settings.TextSelectFirstDifference = true;
    MainWindow& w = Window();
    const QByteArray tail(400, 'x');
    Compare("a\nstart of left " + tail + "\nc\n", "a\nstart of right " + tail + "\nc\n");
    QCOMPARE(w.Session().CurrentDiff, 1);
    QVERIFY(Editor(1)->text().startsWith("start of left"));
    for (QLineEdit* e : {Editor(1), Editor(2)}) QCOMPARE(e->cursorPosition(), 0);
  }

  // Every load and mode change leaves the line editors and the status line
  // about what is shown now, not about an earlier pair.
  void LoadsAndModeChangesRefreshEditorsAndStatus() {
    Settings.TextSelectFirstDifference = true;
    MainWindow& w = Window();
    TwoBlocks();
    QCOMPARE(Editor(1)->text(), QString("b"));
    QVERIFY(StatusLine().contains("(Lines: Mod="));
    // Hex mode with the right file gone: nothing of the text rows stays.
    QVERIFY(QFile::remove(Dir_.filePath("right.txt")));
    w.ToggleHexView();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(Editor(1)->text().isEmpty());
    QVERIFY(Editor(2)->text().isEmpty());
    w.ToggleHexView();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QVERIFY2(!StatusLine().contains("(Lines:"), qPrintable(StatusLine()));
    QVERIFY(Editor(1)->text().isEmpty());
    // An identical pair: no difference, no line in the editors.
    TwoBlocks();
    QCOMPARE(Editor(2)->text(), QString("B"));
    Compare("same\n", "same\n");
    QVERIFY(Editor(1)->text().isEmpty());
    QVERIFY(Editor(2)->text().isEmpty());
    // "Treat file as" reads the side again: the editors follow.
    TwoBlocks();
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    QCOMPARE(Editor(1)->text(), QString("b"));
    w.TreatFileAs(0);
    QVERIFY(Editor(1)->text().isEmpty());
  }

  // Hex lines past the end of the shorter left file hold no left byte: the
  // left side counts and offers only its own lines.
  void HexWithALongerRightFileCountsTheLinesThatExist() {
    Settings.BinaryBytesPerLine = 16;
    Settings.BinaryHexOffsets = true;
    Settings.BinarySelectFirstDifference = false;
    MainWindow& w = Window();
    w.OpenSideFile(1, Write("a.bin", QByteArray(20, '\x01')).toStdString());
    w.OpenSideFile(2, Write("b.bin", QByteArray(100, '\x02')).toStdString());
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(HexPair);
    const QString leftInfo = Part<QLabel>(w, "LeftInfoLabel")->text();
    const QString rightInfo = Part<QLabel>(w, "RightInfoLabel")->text();
    QVERIFY2(leftInfo.contains("| 2 Lines|"), qPrintable(leftInfo));
    QVERIFY2(rightInfo.contains("| 7 Lines|"), qPrintable(rightInfo));
    QString leftRange, rightRange;
    QTimer::singleShot(20, [&] {
      auto* dialog = w.findChild<GoToLineDialog*>("GoToLineWindow");
      QVERIFY(dialog && dialog->isVisible());
      leftRange = dialog->RangeLabel->text();
      dialog->RightSideRadio->setChecked(true);
      rightRange = dialog->RangeLabel->text();
      dialog->LineNumberEdit->setText("7");
      QMetaObject::invokeMethod(dialog->GoToButton, "click", Qt::QueuedConnection);
    });
    w.OpenGoToLineDialog();
    QCOMPARE(leftRange, QString("Range: 1 .. 2"));
    QCOMPARE(rightRange, QString("Range: 1 .. 7"));
    QCOMPARE(w.Session().CurrentRowFile, 6);
    QVERIFY(IsRowSelected(2, 6));
  }

  void SwapExchangesTheSidesWithTheirLines() {
    TwoBlocks();
    MainWindow& w = Window();
    const int diffs = w.Session().DiffCount;
    const int rows = LineRowCount;
    const int active = SideInStatus(w);
    QVERIFY(active == 1 || active == 2);
    w.SwapPaneSides();
    QCOMPARE(FileName[1], std::string("right.txt"));
    QCOMPARE(FileName[2], std::string("left.txt"));
    QCOMPARE(GetLineRowText(1, 1), std::string("B"));
    QCOMPARE(GetLineRowText(2, 1), std::string("b"));
    QVERIFY(LineIsFiller(1, 3));
    QCOMPARE(LineRowCount, rows);
    QCOMPARE(w.Session().DiffCount, diffs);
    QCOMPARE(SideInStatus(w), 3 - active);
  }

  // A click on a row ends the edit: the keys no longer go into an editor
  // that now shows the clicked row while its edits would be dropped.
  void ClickOnARowLeavesTheLineEditor() {
    TwoBlocks();
    QVERIFY(Activate());
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    Editor(1)->setFocus();
    QTRY_VERIFY(Editor(1)->hasFocus());
    QVERIFY(DiffSelected);
    QTest::mouseClick(Pane(1), Qt::LeftButton, Qt::NoModifier, RowPoint(4));
    QVERIFY(!Editor(1)->hasFocus());
    QCOMPARE(Editor(1)->text(), QString("e"));
    // Into the editor again: it edits the row it shows.
    Editor(1)->setFocus();
    QTRY_VERIFY(Editor(1)->hasFocus());
    Editor(1)->setCursorPosition(1);
    QTest::keyClicks(Editor(1), "2");
    QCOMPARE(GetLineRowText(1, 4), std::string("e2"));
  }

  void LineEditorChangesTheCurrentLine() {
    Compare("first\nold\nend\n", "first\nnew\nend\n");
    MainWindow& w = Window();
    QVERIFY(Activate());
    auto* nextDifference = Part<QAction>(w, "NextDifferenceAction");
    QCOMPARE(w.Session().CurrentDiff, 1);
    QVERIFY(!Editor(2)->isReadOnly());
    QCOMPARE(Editor(2)->text(), QString("new"));
    const int before = w.Session().DiffCount;
    QVERIFY(before > 0);
    EnterEditor(Editor(2));
    QVERIFY(DiffSelected);
    TypeOver(Editor(2), "old");
    QCOMPARE(GetLineRowText(2, 1), std::string("old"));
    QVERIFY(Modified[2]);
    QVERIFY(!LineRowDiffers(1));
    QCOMPARE(w.Session().DiffCount, before - 1);
    QCOMPARE(nextDifference->isEnabled(),
             w.Session().DiffCount > 0);  // F5 follows the count
    // Typing on to something else makes the row differ again (through the
    // editor itself, so its signal must reach the window).
    Editor(2)->setText("old");  // no signal: as the window shows the row
    Editor(2)->setCursorPosition(3);
    QTest::keyClicks(Editor(2), "!");
    QCOMPARE(GetLineRowText(2, 1), std::string("old!"));
    QVERIFY(LineRowDiffers(1));
    QCOMPARE(w.Session().DiffCount, before);
    QVERIFY(nextDifference->isEnabled());
    // Without a current line nothing is written.
    w.Session().CurrentDiff = -1;
    TypeOver(Editor(2), "nothing");
    QCOMPARE(GetLineRowText(2, 1), std::string("old!"));
    // Read only with the setting; a UTF-8 side may be edited like an ANSI one.
    Part<QAction>(w, "SettingsAction")->trigger();
    QVERIFY(OpenSettingsDialog);
    OpenSettingsDialog->Check("CB_ReadOnly")->setChecked(true);
    OpenSettingsDialog->OkClicked(true);
    QVERIFY(Settings.TextReadOnly);
    QVERIFY(Editor(1)->isReadOnly() && Editor(2)->isReadOnly());
    Settings.TextReadOnly = false;
    Compare("\xc3\xa9t\xc3\xa9\nb\n", "plain\nc\n");
    QVERIFY(!Editor(1)->isReadOnly());
    QVERIFY(!Editor(2)->isReadOnly());
  }

  void LineEditorShowsTabsAsBlanksAndKeepsThem() {
    Settings.TextTabSize = 4;
    Compare("first\n\tx\tend\n", "first\nother\n");
    MainWindow& w = Window();
    QVERIFY(Activate());
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(Editor(1)->text(), QString("    x    end"));
    EnterEditor(Editor(1));
    // Typed behind the text: both TABs stay.
    Editor(1)->setCursorPosition(12);
    QTest::keyClicks(Editor(1), "!");
    QCOMPARE(GetLineRowText(1, 1), std::string("\tx\tend!"));
    // Typed inside the first TAB's blanks: only that TAB becomes what is shown.
    Editor(1)->setCursorPosition(2);
    QTest::keyClicks(Editor(1), "y");
    QCOMPARE(GetLineRowText(1, 1), std::string("  y  x\tend!"));
    QCOMPARE(Editor(1)->text(), QString("  y  x    end!"));
  }
};

QTEST_MAIN(TstInteraction)
#include "tst_Interaction.moc"
