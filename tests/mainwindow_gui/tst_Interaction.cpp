// The main window's interaction offscreen: difference navigation and its
// keys, find, go to line, selection by mouse, the difference bar, the
// clipboard, filters, the hover text and the context menu.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WindowFixture.h"
#include "foldercompare/gui/CopyList.h"
#include "foundation/FileOps.h"
#include "foundation/RowMaps.h"
#include "foundation/Settings.h"
#include "foundation/ViewModel.h"
#include "foundation/gui/PaneColors.h"
#include "mainwindow/gui/FindDialog.h"
#include "mainwindow/gui/GoToLineDialog.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "tests/foundation/ViewModelTestTree.h"

namespace {

std::string SelectedOn(int side) {
  std::string s;
  for (int row = 0; row < GetRowCount(); ++row) s += IsRowSelected(side, row) ? '1' : '0';
  return s;
}

// Closes the next modal box once it is up and keeps its text.
void CloseNextBox(QString& text) {
  QTimer::singleShot(0, [&text] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) text = box->text();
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

std::vector<std::string> Trashed;

bool RecordTrash(const std::string& name) {
  Trashed.push_back(name);
  return true;
}

// What the folder view hands to the copy, one text per item.
struct CopyRecorder : ICopyList {
  int Side = 0;
  int Runs = 0;
  std::vector<std::string> Items;
  void ClearCopyList(int sourceSide) override {
    Side = sourceSide;
    Items.clear();
  }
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
  // the folder view shows it with the first row current.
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
    Window().CurrentRowFolder = 0;
  }

  // The middle of a row of a pane, in the pane's coordinates.
  QPoint RowPoint(int row, int x = 20) {
    return QPoint(x, (row - Window().TopRow() + 1) * Window().Layout().RowHeight +
                         Window().Layout().RowHeight / 2);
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
    // The compare selects its first block.
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    const int side = w.ActiveSideFile;
    QCOMPARE(SelectedOn(side).substr(0, 5), std::string("01110"));
    QVERIFY(w.NextDifferenceAction->isEnabled());
    w.HandleKey(Qt::Key_F5, Qt::NoModifier);
    QCOMPARE(w.Session().CurrentDiff, 5);
    QCOMPARE(w.Session().CurrentRowFile, 5);
    // F5 on the last difference: nothing moves.
    w.HandleKey(Qt::Key_F5, Qt::NoModifier);
    QCOMPARE(w.Session().CurrentRowFile, 5);
    w.HandleKey(Qt::Key_F6, Qt::NoModifier);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    QVERIFY(IsRowSelected(w.ActiveSideFile, 3));
    // The line editors show the block's first row, and an edit goes there.
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(w.LeftLineEditor->text(), QString("b"));
    w.CommitLineEdit();
    w.LineEditChanged(1, "b2");
    QCOMPARE(GetLineRowText(1, 1), std::string("b2"));
    QCOMPARE(GetLineRowText(1, 5), std::string("f"));
    // F6 at the first block: nothing above it.
    w.HandleKey(Qt::Key_F6, Qt::NoModifier);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    // While the window is busy the keys do nothing.
    w.DisableUI(false);
    w.HandleKey(Qt::Key_F5, Qt::NoModifier);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    // Esc still asks the work to stop.
    w.HandleKey(Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(w.StopRequested);
    w.EnableUI();
    // Ctrl+A selects every row of the active side.
    w.ActiveSideFile = 2;
    w.HandleKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(SelectedOn(2), std::string(LineRowCount, '1'));
    QCOMPARE(SelectedOn(1), std::string(LineRowCount, '0'));
  }

  void FindForwardBackwardAndNotFound() {
    Compare("one\ntwo\nNeedle\nfour\nneedle\n", "one\ntwo\nthree\nfour\nfive\n");
    MainWindow& w = Window();
    ClearSelection(3);
    w.FindText = "needle";
    w.FindRow = 0;
    w.SearchText();
    QCOMPARE(w.Session().CurrentRowFile, 2);  // case ignored
    QCOMPARE(w.FindRow, 3);
    QVERIFY(IsRowSelected(1, 2));
    w.FindNext();
    QCOMPARE(w.Session().CurrentRowFile, 4);
    QCOMPARE(SelectedOn(1), std::string("00001"));
    // Up from the last hit with match case: only "Needle" on row 2 fits.
    w.OpenFindDialog();
    FindDialog* dialog = w.FindWindow;
    QVERIFY(dialog && dialog->isVisible());
    // The label's ampersand is its mnemonic, not a character shown.
    const auto* what = qobject_cast<QLabel*>(
        static_cast<QGridLayout*>(dialog->layout())->itemAtPosition(0, 0)->widget());
    QVERIFY(what);
    QCOMPARE(what->buddy(), static_cast<QWidget*>(dialog->SearchTextEdit));
    dialog->UpRadio->setChecked(true);
    dialog->MatchCaseCheck->setChecked(true);
    w.FindRow = 5;
    w.FindText = "Needle";
    w.SearchText();
    QCOMPARE(w.Session().CurrentRowFile, 2);
    dialog->close();
    QVERIFY(!w.FindDialogOpen);
    // Nowhere: the message names the text.
    QString shown;
    CloseNextBox(shown);
    w.FindText = "absent";
    w.FindRow = 0;
    w.SearchText();
    QCOMPARE(shown, QString("'absent' not found!"));
  }

  // Find next goes on from the row the user selected since the last hit,
  // and from the top of the page when nothing is selected.
  void FindNextStartsAtTheSelectedRow() {
    Compare("needle\nx\nneedle\ny\nneedle\n", "a\nb\nc\nd\ne\n");
    MainWindow& w = Window();
    ClearSelection(3);
    w.FindText = "needle";
    w.FindRow = 0;
    w.SearchText();
    QCOMPARE(w.Session().CurrentRowFile, 0);
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QCOMPARE(SelectedOn(1), std::string("00010"));
    w.FindNext();
    QCOMPARE(w.Session().CurrentRowFile, 4);
    ClearSelection(3);
    QString shown;
    CloseNextBox(shown);
    w.FindNext();
    QCOMPARE(w.Session().CurrentRowFile, 0);
    QVERIFY(shown.isEmpty());
    // A text searched from the dialog and not found is still the one F3 looks for.
    w.FindText.clear();
    w.UpdateUIState();
    QVERIFY(!w.FindNextAction->isEnabled());
    w.OpenFindDialog();
    w.FindWindow->SearchTextEdit->setText("absent");
    CloseNextBox(shown);
    w.FindFromDialog();
    QCOMPARE(shown, QString("'absent' not found!"));
    QVERIFY(w.FindNextAction->isEnabled());
    w.FindWindow->close();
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
    QCOMPARE(w.ActiveSideFile, 2);
    QCOMPARE(SelectedOn(2), std::string("0000100"));
    QCOMPARE(SelectedOn(1), std::string("0000000"));
  }

  void ClickShiftClickAndCtrlClickSelect() {
    TwoBlocks();
    MainWindow& w = Window();
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    QCOMPARE(SelectedOn(1), std::string("0100000"));
    QCOMPARE(w.ActiveSideFile, 1);
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::ShiftModifier, RowPoint(4));
    QCOMPARE(SelectedOn(1), std::string("0111100"));
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::ControlModifier, RowPoint(2));
    QCOMPARE(SelectedOn(1), std::string("0101100"));
    // A click on the other side clears this side's selection.
    QTest::mouseClick(w.RightPane, Qt::LeftButton, Qt::NoModifier, RowPoint(6));
    QCOMPARE(SelectedOn(1), std::string("0000000"));
    QCOMPARE(SelectedOn(2), std::string("0000001"));
    QCOMPARE(w.ActiveSideFile, 2);
    QCOMPARE(w.RightLineEditor->text(), QString("g"));
    // Below the last row: nothing stays selected.
    QTest::mouseClick(w.RightPane, Qt::LeftButton, Qt::NoModifier, RowPoint(20));
    QCOMPARE(SelectedOn(2), std::string("0000000"));
    // Dragging selects from the pressed row to the row under the mouse.
    QTest::mousePress(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    QMouseEvent move(QEvent::MouseMove, RowPoint(3), w.LeftPane->mapToGlobal(RowPoint(3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.LeftPane, &move);
    QTest::mouseRelease(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QCOMPARE(SelectedOn(1), std::string("1111000"));
  }

  void CopiesSelectedLinesToTheClipboard() {
    TwoBlocks();
    MainWindow& w = Window();
    ClearSelection(3);
    w.ActiveSideFile = 1;
    for (int row : {0, 1, 3}) SetRowSelected(1, row, true);
    w.CopySelectionToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\nb\nd\n"));
    // The right side of row 3 is a filler: an empty line stands for it.
    ClearSelection(3);
    w.ActiveSideFile = 2;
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
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QCOMPARE(w.LeftLineEditor->text(), QString("c"));
    w.ToggleViewMode();  // rows a, b, c, d
    QVERIFY(FileViewMode);
    QCOMPARE(w.Session().CurrentRowFile, -1);
    QVERIFY(w.LeftLineEditor->text().isEmpty());
    w.CommitLineEdit();
    w.LineEditChanged(1, "x");
    QCOMPARE(GetLineRowText(1, 2), std::string("c"));
    QCOMPARE(GetLineRowText(1, 3), std::string("d"));
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    QCOMPARE(w.LeftLineEditor->text(), QString("c"));
    w.CommitLineEdit();
    w.LineEditChanged(1, "c2");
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
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    QCOMPARE(w.Session().CurrentDiff, 2);
    w.SwitchFilter(vfDiff);  // rows b, c, d, f
    QCOMPARE(w.Session().CurrentRowFile, 1);
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(w.LeftLineEditor->text(), QString("c"));
    w.CommitLineEdit();
    w.LineEditChanged(1, "c2");
    QCOMPARE(GetLineRowText(1, 1), std::string("c2"));
    QCOMPARE(GetLineRowText(1, 2), std::string("d"));
    // With nothing selected there is no current line to edit.
    w.SwitchFilter(vfAll);
    ClearSelection(3);
    w.SwitchFilter(vfDiff);
    QCOMPARE(w.Session().CurrentDiff, -1);
    QVERIFY(w.LeftLineEditor->text().isEmpty());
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
    QVERIFY(w.DiffBarWidget->isVisible());
    const QImage bar = w.DiffBarWidget->grab().toImage();
    const ThumbnailBar& nb = w.DiffBar;
    QCOMPARE(nb.RowCount, 300);
    const int y = static_cast<int>(std::nearbyint(249 * nb.Scale)) + 1;
    const QColor diff = ToQColor(w.ActiveColors().DiffCol);
    QCOMPARE(bar.pixelColor(bar.width() / 2, y), diff);
    // Far from the mark: the background colour.
    QVERIFY(bar.pixelColor(bar.width() / 2, bar.height() * 3 / 4 + 20) != diff);
    // A click on the mark scrolls the difference into the page.
    w.DiffBarMouseDown(y);
    w.DiffBarMouseUp();
    QVERIFY(w.TopRow() <= 250 && w.TopRow() + w.PageRows > 250);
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
    QVERIFY(w.DiffBarWidget->isVisible());
    const QImage bar = w.DiffBarWidget->grab().toImage();
    QCOMPARE(w.DiffBar.RowCount, rows);
    QVERIFY(w.PageRows < rows);
    // The stripe's first pixel row (row 0's lies below the frame line).
    const int y = std::max(static_cast<int>(std::nearbyint((changed - 1) * w.DiffBar.Scale)), 1);
    QCOMPARE(bar.pixelColor(bar.width() / 2, y), ToQColor(w.ActiveColors().DiffCol));
    w.DiffBarMouseDown(y);
    w.DiffBarMouseUp();
    QVERIFY2(w.TopRow() <= changed && w.TopRow() + w.PageRows > changed,
             qPrintable(QString("top %1, page %2").arg(w.TopRow()).arg(w.PageRows)));
  }

  void HoverShowsTheWholeTextOfItsSide() {
    const QByteArray longLeft = QByteArray(400, 'L') + "\n";
    const QByteArray longRight = QByteArray(400, 'R') + "\n";
    Compare("short\n" + longLeft, "short\n" + longRight);
    MainWindow& w = Window();
    QVERIFY(w.HoverWindow);
    // A text that fits: no hover text.
    w.PaneMouseMove(Qt::NoModifier, w.Layout().TextLeftX + 20,
                    w.Layout().PaneTop + w.Layout().RowHeight / 2);
    QVERIFY(!w.HoverWindow->DelayTimer.isActive());
    // The long row on the right: the right side's text, wrapped.
    w.PaneMouseMove(Qt::NoModifier, w.Layout().TextRightX + 20,
                    w.Layout().PaneTop + w.Layout().RowHeight + 2);
    QVERIFY(w.HoverWindow->DelayTimer.isActive());
    QCOMPARE(w.HoverWindow->HoverRow, 1);
    std::string joined;
    for (const std::string& line : w.HoverWindow->Lines) joined += line;
    QVERIFY(!joined.empty());
    QCOMPARE(joined, std::string(joined.size(), 'R'));
    QVERIFY(w.HoverWindow->LineCount <= 7);
    // The same row on the left: the left side's text.
    w.PaneMouseMove(Qt::NoModifier, w.Layout().TextLeftX + 20,
                    w.Layout().PaneTop + w.Layout().RowHeight + 2);
    QCOMPARE(w.HoverWindow->Lines.front().front(), 'L');
  }

  void ContextMenuSelectsAndNamesTheTarget() {
    TwoBlocks();
    MainWindow& w = Window();
    ClearSelection(3);
    QCOMPARE(w.Session().CurrentRowFile, 1);
    QTest::mouseClick(w.LeftPane, Qt::RightButton, Qt::NoModifier, RowPoint(2));
    QVERIFY(IsRowSelected(1, 2));
    QCOMPARE(w.Session().CurrentRowFile, 2);  // the menu's commands act on the clicked row
    QCOMPARE(w.CopyLinesAction->text(), QString("Copy line to right pane ..."));
    w.LineMenu->close();
    SetRowSelected(1, 1, true);
    QTest::mouseClick(w.LeftPane, Qt::RightButton, Qt::NoModifier, RowPoint(2));
    QCOMPARE(SelectedOn(1), std::string("0110000"));  // a selected row keeps the selection
    QCOMPARE(w.CopyLinesAction->text(), QString("Copy lines to right pane ..."));
    QVERIFY(w.CopyLinesAction->isEnabled());
    w.LineMenu->close();
    // Read-only pairs take no copied lines, from the menu as from the button.
    Settings.TextReadOnly = true;
    QTest::mouseClick(w.LeftPane, Qt::RightButton, Qt::NoModifier, RowPoint(2));
    QVERIFY(!w.CopyLinesAction->isEnabled());
    w.LineMenu->close();
    Settings.TextReadOnly = false;
  }

  // However a row comes to be selected, the line editors show it, the status
  // line tells the new selection, and an edit goes into the row shown.
  void EveryWayOfSelectingARowRefreshesTheEditorsAndStatusLine() {
    TwoBlocks();  // left rows: a b c d e f g
    MainWindow& w = Window();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    struct Way {
      const char* name;
      std::function<void()> select;
      int row;
    };
    const std::vector<Way> ways = {
        {"click", [&] { QTest::mouseClick(w.LeftPane, Qt::LeftButton, {}, RowPoint(1)); }, 1},
        {"right-click",
         [&] {
           QTest::mouseClick(w.LeftPane, Qt::RightButton, {}, RowPoint(0));
           w.LineMenu->close();
         },
         0},
        {"previous difference key", [&] { w.HandleKey(Qt::Key_F6, Qt::NoModifier); }, 5},
        {"find",
         [&] {
           w.FindText = "g";
           w.FindNext();
         },
         6},
        {"go to line", [&] { w.GotoLineNumber(1, 3); }, 2},
    };
    for (const Way& way : ways) {
      // From three selected rows, the editor on the last of them.
      QTest::mouseClick(w.LeftPane, Qt::LeftButton, {}, RowPoint(4));
      QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::ShiftModifier, RowPoint(6));
      QCOMPARE(w.LeftLineEditor->text(), QString::fromStdString(GetLineRowText(1, 6)));
      const QString before = w.StatusBarLabel->text();
      QVERIFY(before.contains("3 selected lines"));
      const std::string text = GetLineRowText(1, way.row);
      way.select();
      QVERIFY2(IsRowSelected(w.ActiveSideFile, way.row), way.name);
      QVERIFY2(w.LeftLineEditor->text() == QString::fromStdString(text), way.name);
      const QString shown = w.StatusBarLabel->text();
      QVERIFY2(shown != before, way.name);
      w.UpdateStatusBar();
      QVERIFY2(w.StatusBarLabel->text() == shown, way.name);
      w.LeftLineEditor->setFocus();
      QTRY_VERIFY(w.LeftLineEditor->hasFocus());
      w.LeftLineEditor->end(false);
      QTest::keyClicks(w.LeftLineEditor, "!");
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
    w.ActiveSideFolder = 1;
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
    w.UpdateAfterCopy(row, 1);
    QCOMPARE(int(GetRowStatus(2, row)), int(esOK));
    QCOMPARE(GetRowTime(2, row), GetRowTime(1, row));
    QCOMPARE(GetRowSize(2, row), GetRowSize(1, row));
    QVERIFY(!RowHasDifference(row));
    QCOMPARE(w.Session().DiffCount, 1);
    // The folder that was missing on the right is there now.
    QCOMPARE(int(Entries[2][0]->Status), int(esFolder));
    // Out of range: nothing changes.
    w.UpdateAfterCopy(7, 1);
    w.UpdateAfterCopy(-1, 1);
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
    w.CopyList = &copy;
    w.ActiveSideFolder = 2;
    for (int row = 0; row < 3; ++row) SetRowSelected(2, row, true);
    w.CopyFilesAction->trigger();
    // From the right: the file missing there is left out and deselected; a
    // missing target has no size.
    QCOMPARE(copy.Runs, 1);
    QCOMPARE(copy.Side, 2);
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
    w.CopyList = nullptr;
  }

  void CopyingLinesIntoTheOtherFile() {
    // Plain ASCII sides read as ANSI, which may be changed.
    Compare("first\nold\nonly left\nend\n", "first\nnew\nend\nextra\n");
    MainWindow& w = Window();
    QCOMPARE(int(FileType[1]), 2);
    QCOMPARE(int(FileType[2]), 2);
    ClearSelection(3);
    w.ActiveSideFile = 1;
    for (int row = 0; row < LineRowCount; ++row) SetRowSelected(1, row, true);
    AnswerNextBox(QMessageBox::Yes);
    w.CopyLinesToOtherPane();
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
    ClearSelection(3);
    SetRowSelected(1, 1, true);
    w.ActiveSideFile = 1;
    QString shown;
    AnswerNextBox(QMessageBox::Yes, &shown);
    w.CopyLinesToOtherPane();
    QCOMPARE(shown, QString("Copy the selected line(s) from left pane into right pane?"));
    QCOMPARE(GetLineRowText(2, 1), std::string("b"));
    // An ANSI line goes into a UTF-8 file, which keeps its encoding when saved.
    Compare("ete\nb\n", "\xc3\xa9t\xc3\xa9\nc\n");
    QCOMPARE(int(FileType[1]), 2);
    QVERIFY(FileType[2] != 2);
    ClearSelection(3);
    SetRowSelected(1, 1, true);
    w.ActiveSideFile = 1;
    AnswerNextBox(QMessageBox::Yes);
    w.CopyLinesToOtherPane();
    QVERIFY(Modified[2]);
    QCOMPARE(GetLineRowText(2, 1), std::string("b"));
    QVERIFY(w.SaveSide(2));
    QFile saved(Dir_.filePath("right.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("\xc3\xa9t\xc3\xa9\nb\n"));
  }

  void NextAndPreviousFileOfTheFolderResult() {
    MainWindow& w = Window();
    FolderResultOfTwoFiles();
    w.NextPrevFile(true);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QCOMPARE(FileName[1], std::string("b.txt"));
    QCOMPARE(FileFolder[2], RootFolder[2]);
    QCOMPARE(w.CurrentRowFolder, 1);
    QCOMPARE(GetLineRowText(2, 1), std::string("TWO"));
    QVERIFY(w.PreviousFileTool->isEnabled());
    QVERIFY(!w.NextFileTool->isEnabled());
    w.NextPrevFile(false);
    QCOMPARE(FileName[1], std::string("a.txt"));
    QCOMPARE(w.CurrentRowFolder, 0);
    // Past the first file: the walk ends and the pair stays.
    w.NextPrevFile(false);
    QCOMPARE(FileName[1], std::string("a.txt"));
    QCOMPARE(w.CurrentRowFolder, 0);
  }

  void ReloadingCommandsAskAboutAnEditedPaneFirst() {
    MainWindow& w = Window();
    FolderResultOfTwoFiles();
    w.NextPrevFile(true);
    QCOMPARE(FileName[1], std::string("b.txt"));
    std::vector<int> replies;
    int asked = 0;
    w.MessageHook = [&](const std::string&, int) {
      ++asked;
      const int r = replies.empty() ? int(QMessageBox::Cancel) : replies.front();
      if (!replies.empty()) replies.erase(replies.begin());
      return r;
    };
    // The edit stays while the question is cancelled: neither the hex view
    // nor the previous file replaces the lines.
    Modified[2] = true;
    w.HexTool->trigger();
    QCOMPARE(asked, 1);
    QVERIFY(!w.Session().HexMode);
    QVERIFY(!w.HexTool->isChecked());
    QVERIFY(Modified[2]);
    w.NextPrevFile(false);
    QCOMPARE(asked, 2);
    QCOMPARE(FileName[1], std::string("b.txt"));
    QCOMPARE(w.CurrentRowFolder, 1);
    QVERIFY(Modified[2]);
    // Dropping the edit lets the command go on.
    replies = {QMessageBox::No};
    w.NextPrevFile(false);
    QCOMPARE(FileName[1], std::string("a.txt"));
    QVERIFY(!Modified[2]);
    w.MessageHook = nullptr;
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
    QVERIFY(w.XorLeftTool->isEnabled());
    w.ZoomOneToOne();
    QCOMPARE(w.HorizontalScrollPos, 100);
    const QRect before = w.LeftImagePanel->ImageRect();
    const QRect beforeRight = w.RightImagePanel->ImageRect();
    // Dragging moves both pictures by the mouse's way.
    w.ImageMouseDown(1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    w.ImageMouseMove(QPoint(110, 105));
    QCOMPARE(w.LeftImagePanel->ImageRect().topLeft(), before.topLeft() + QPoint(10, 5));
    QCOMPARE(w.RightImagePanel->ImageRect().topLeft(), beforeRight.topLeft() + QPoint(10, 5));
    QCOMPARE(w.ImageOffset, QPoint(10, 5));
    // Ctrl+click: equal pixels turn black on the clicked side only.
    w.ImageMouseDown(1, Qt::LeftButton, Qt::ControlModifier, QPoint(0, 0));
    const QRect r = w.LeftImagePanel->ImageRect();
    QCOMPARE(w.LeftImagePanel->grab().toImage().pixelColor(r.center()), QColor(Qt::black));
    QCOMPARE(
        w.RightImagePanel->grab().toImage().pixelColor(w.RightImagePanel->ImageRect().center()),
        QColor(200, 40, 40));
    w.ZoomOneToOne();
    QCOMPARE(w.ImageOffset, QPoint(0, 0));
    // A right click closes the pair.
    w.ImageMouseDown(2, Qt::RightButton, Qt::NoModifier, QPoint(0, 0));
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
  }

  void DragPastThePaneScrollsAndMiddleButtonPans() {
    QByteArray text;
    for (int i = 1; i <= 200; ++i) text += "line " + QByteArray::number(i) + "\n";
    Settings.TextSelectFirstDifference = false;
    Compare(text, text);
    MainWindow& w = Window();
    const int rh = w.Layout().RowHeight;
    w.PaneMouseDown(Qt::LeftButton, Qt::NoModifier, w.Layout().TextLeftX + 10,
                    w.Layout().PaneTop + 2);
    QVERIFY(w.DragSelecting);
    // Three rows below the pane: four rows per tick downwards.
    w.PaneMouseMove(Qt::NoModifier, w.Layout().TextLeftX + 10, w.Layout().PaneBottom + 3 * rh);
    QCOMPARE(w.WheelStep, -4);
    QVERIFY(w.WheelTimer.isActive());
    w.WheelTimerTick();
    w.WheelTimerTick();
    QCOMPARE(w.TopRow(), 9);
    const int last = w.TopRow() + w.PageRows - 2;
    QVERIFY(IsRowSelected(1, 0) && IsRowSelected(1, last));
    QVERIFY(!IsRowSelected(1, last + 1));
    w.PaneMouseUp();
    QVERIFY(!w.WheelTimer.isActive());
    QVERIFY(!w.DragSelecting);
    // The middle button: 50 pixels above the anchor scrolls up five rows a tick.
    w.ScrollTopTo(50);
    w.PaneMouseDown(Qt::MiddleButton, Qt::NoModifier, w.Layout().TextLeftX + 10, 300);
    QVERIFY(w.MiddlePanning);
    w.PaneMouseMove(Qt::NoModifier, w.Layout().TextLeftX + 10, 250);
    w.WheelTimerTick();
    QCOMPARE(w.TopRow(), 45);
    w.PaneMouseUp();
    QVERIFY(!w.MiddlePanning);
  }

  void GotoLineDialogRunsFromTheCommand() {
    TwoBlocks();
    MainWindow& w = Window();
    QTimer::singleShot(20, [&w] {
      QVERIFY(w.GoToLineWindow && w.GoToLineWindow->isVisible());
      w.GoToLineWindow->LineNumberEdit->setText("6");
      QMetaObject::invokeMethod(w.GoToLineWindow->GoToButton, "click", Qt::QueuedConnection);
    });
    w.OpenGoToLineDialog();
    QCOMPARE(w.Session().CurrentRowFile, 5);
    QVERIFY(IsRowSelected(1, 5));
    // Moved by the user, the dialog opens there the next time.
    const QPoint placed(123, 77);
    w.GoToLineWindow->move(placed);
    QPoint shownAt;
    QTimer::singleShot(20, [&w, &shownAt] {
      shownAt = w.GoToLineWindow->pos();
      QMetaObject::invokeMethod(w.GoToLineWindow->CancelButton, "click", Qt::QueuedConnection);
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
    QVERIFY(w.LeftLineEditor->text().startsWith("start of left"));
    for (QLineEdit* e : {w.LeftLineEditor, w.RightLineEditor}) QCOMPARE(e->cursorPosition(), 0);
  }

  // Every load and mode change leaves the line editors and the status line
  // about what is shown now, not about an earlier pair.
  void LoadsAndModeChangesRefreshEditorsAndStatus() {
    Settings.TextSelectFirstDifference = true;
    MainWindow& w = Window();
    TwoBlocks();
    QCOMPARE(w.LeftLineEditor->text(), QString("b"));
    QVERIFY(w.StatusBarLabel->text().contains("(Lines: Mod="));
    // Hex mode with the right file gone: nothing of the text rows stays.
    QVERIFY(QFile::remove(Dir_.filePath("right.txt")));
    w.ToggleHexView();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(w.LeftLineEditor->text().isEmpty());
    QVERIFY(w.RightLineEditor->text().isEmpty());
    w.ToggleHexView();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QVERIFY2(!w.StatusBarLabel->text().contains("(Lines:"), qPrintable(w.StatusBarLabel->text()));
    QVERIFY(w.LeftLineEditor->text().isEmpty());
    // An identical pair: no difference, no line in the editors.
    TwoBlocks();
    QCOMPARE(w.RightLineEditor->text(), QString("B"));
    Compare("same\n", "same\n");
    QVERIFY(w.LeftLineEditor->text().isEmpty());
    QVERIFY(w.RightLineEditor->text().isEmpty());
    // "Treat file as" reads the side again: the editors follow.
    TwoBlocks();
    w.ActiveSideFile = 1;
    QCOMPARE(w.LeftLineEditor->text(), QString("b"));
    w.TreatFileAs(0);
    QVERIFY(w.LeftLineEditor->text().isEmpty());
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
    QVERIFY2(w.LeftInfoLabel->text().contains("| 2 Lines|"), qPrintable(w.LeftInfoLabel->text()));
    QVERIFY2(w.RightInfoLabel->text().contains("| 7 Lines|"), qPrintable(w.RightInfoLabel->text()));
    QString leftRange, rightRange;
    QTimer::singleShot(20, [&] {
      QVERIFY(w.GoToLineWindow && w.GoToLineWindow->isVisible());
      leftRange = w.GoToLineWindow->RangeLabel->text();
      w.GoToLineWindow->RightSideRadio->setChecked(true);
      rightRange = w.GoToLineWindow->RangeLabel->text();
      w.GoToLineWindow->LineNumberEdit->setText("7");
      QMetaObject::invokeMethod(w.GoToLineWindow->GoToButton, "click", Qt::QueuedConnection);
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
    const int active = w.ActiveSideFile;
    w.SwapPaneSides();
    QCOMPARE(FileName[1], std::string("right.txt"));
    QCOMPARE(FileName[2], std::string("left.txt"));
    QCOMPARE(GetLineRowText(1, 1), std::string("B"));
    QCOMPARE(GetLineRowText(2, 1), std::string("b"));
    QVERIFY(LineIsFiller(1, 3));
    QCOMPARE(LineRowCount, rows);
    QCOMPARE(w.Session().DiffCount, diffs);
    QCOMPARE(w.ActiveSideFile, 3 - active);
  }

  // A click on a row ends the edit: the keys no longer go into an editor
  // that now shows the clicked row while its edits would be dropped.
  void ClickOnARowLeavesTheLineEditor() {
    TwoBlocks();
    MainWindow& w = Window();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    w.LeftLineEditor->setFocus();
    QTRY_VERIFY(w.LeftLineEditor->hasFocus());
    QVERIFY(DiffSelected);
    QTest::mouseClick(w.LeftPane, Qt::LeftButton, Qt::NoModifier, RowPoint(4));
    QVERIFY(!w.LeftLineEditor->hasFocus());
    QCOMPARE(w.LeftLineEditor->text(), QString("e"));
    // Into the editor again: it edits the row it shows.
    w.LeftLineEditor->setFocus();
    QTRY_VERIFY(w.LeftLineEditor->hasFocus());
    w.LeftLineEditor->setCursorPosition(1);
    QTest::keyClicks(w.LeftLineEditor, "2");
    QCOMPARE(GetLineRowText(1, 4), std::string("e2"));
  }

  void LineEditorChangesTheCurrentLine() {
    Compare("first\nold\nend\n", "first\nnew\nend\n");
    MainWindow& w = Window();
    QCOMPARE(w.Session().CurrentDiff, 1);
    QVERIFY(!w.RightLineEditor->isReadOnly());
    QCOMPARE(w.RightLineEditor->text(), QString("new"));
    const int before = w.Session().DiffCount;
    QVERIFY(before > 0);
    w.CommitLineEdit();
    QVERIFY(DiffSelected);
    w.LineEditChanged(2, "old");
    QCOMPARE(GetLineRowText(2, 1), std::string("old"));
    QVERIFY(Modified[2]);
    QVERIFY(!LineRowDiffers(1));
    QCOMPARE(w.Session().DiffCount, before - 1);
    QCOMPARE(w.NextDifferenceAction->isEnabled(),
             w.Session().DiffCount > 0);  // F5 follows the count
    // Typing on to something else makes the row differ again (through the
    // editor itself, so its signal must reach the window).
    w.RightLineEditor->setText("old");  // no signal: as the window shows the row
    w.RightLineEditor->setCursorPosition(3);
    QTest::keyClicks(w.RightLineEditor, "!");
    QCOMPARE(GetLineRowText(2, 1), std::string("old!"));
    QVERIFY(LineRowDiffers(1));
    QCOMPARE(w.Session().DiffCount, before);
    QVERIFY(w.NextDifferenceAction->isEnabled());
    // Without a current line nothing is written.
    w.Session().CurrentDiff = -1;
    w.LineEditChanged(2, "nothing");
    QCOMPARE(GetLineRowText(2, 1), std::string("old!"));
    // Read only with the setting; a UTF-8 side may be edited like an ANSI one.
    Settings.TextReadOnly = true;
    w.UpdateUIState();
    QVERIFY(w.LeftLineEditor->isReadOnly() && w.RightLineEditor->isReadOnly());
    Settings.TextReadOnly = false;
    Compare("\xc3\xa9t\xc3\xa9\nb\n", "plain\nc\n");
    QVERIFY(!w.LeftLineEditor->isReadOnly());
    QVERIFY(!w.RightLineEditor->isReadOnly());
  }

  void LineEditorShowsTabsAsBlanksAndKeepsThem() {
    Settings.TextTabSize = 4;
    Compare("first\n\tx\tend\n", "first\nother\n");
    MainWindow& w = Window();
    QCOMPARE(w.Session().CurrentDiff, 1);
    QCOMPARE(w.LeftLineEditor->text(), QString("    x    end"));
    w.CommitLineEdit();
    // Typed behind the text: both TABs stay.
    w.LeftLineEditor->setCursorPosition(12);
    QTest::keyClicks(w.LeftLineEditor, "!");
    QCOMPARE(GetLineRowText(1, 1), std::string("\tx\tend!"));
    // Typed inside the first TAB's blanks: only that TAB becomes what is shown.
    w.LeftLineEditor->setCursorPosition(2);
    QTest::keyClicks(w.LeftLineEditor, "y");
    QCOMPARE(GetLineRowText(1, 1), std::string("  y  x\tend!"));
    QCOMPARE(w.LeftLineEditor->text(), QString("  y  x    end!"));
  }
};

QTEST_MAIN(TstInteraction)
#include "tst_Interaction.moc"
