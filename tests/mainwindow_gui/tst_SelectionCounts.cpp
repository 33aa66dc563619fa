// What the status line counts is what the panes hold: Home and End leave no
// selection behind, also where the page already stands (a search then starts
// from the page shown), and an edit counts the modified, added and deleted
// rows again so that their sum is the number of different lines.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/FindDialog.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// Closes the next modal box once it is up and keeps its text.
void CloseNextBox(QString& text) {
  QTimer::singleShot(0, [&text] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->close();
    }
  });
}

std::string SelectedOn(int side) {
  std::string s;
  for (int row = 0; row < GetRowCount(); ++row) s += IsRowSelected(side, row) ? '1' : '0';
  return s;
}

QByteArray Numbered(int count, int specialRow, const char* special) {
  QByteArray text;
  for (int row = 0; row < count; ++row)
    text +=
        (row == specialRow ? QByteArray(special) : "line " + QByteArray::number(row + 1)) + "\n";
  return text;
}

}  // namespace

class TstSelectionCounts : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  QString StatusText() { return Part<QLabel>(Window(), "StatusBarLabel")->text(); }
  PaneView* Pane(int side) {
    return Part<PaneView>(Window(), side == 1 ? "LeftPane" : "RightPane");
  }
  // Where a user's key goes: the widget with the focus, else the window.
  QWidget* FocusedPart() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : &Window();
  }
  QLineEdit* Editor(int side) {
    return Part<QLineEdit>(Window(), side == 1 ? "LeftLineEditor" : "RightLineEditor");
  }
  void ClickRow(int side, int row) {
    const PaneLayout& l = Window().Layout();
    const QPoint at(20, (row - Window().TopRow() + 1) * l.RowHeight + l.RowHeight / 2);
    QTest::mouseClick(Pane(side), Qt::LeftButton, Qt::NoModifier, at);
  }
  FindDialog* OpenFind(const QString& text) {
    for (QAction* a : Window().findChildren<QAction*>())
      if (a->text() == "Find ...") a->trigger();
    auto* dialog = Part<FindDialog>(Window(), "FindWindow");
    dialog->SearchTextEdit->setText(text);
    return dialog;
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
    Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Window()));
  }

  void cleanup() { CloseWindow(); }

  void HomeAndEndLeaveNoSelection_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Home") << int(Qt::Key_Home);
    QTest::newRow("End") << int(Qt::Key_End);
  }

  // The first difference (row 55) is selected after the compare; line 50
  // holds ABC. Home or End clears both sides' selections, also pressed again
  // where the page already stands, so the search for "abc" finds line 50
  // instead of starting below an old selection.
  void HomeAndEndLeaveNoSelection() {
    QFETCH(int, key);
    Settings.TextSelectFirstDifference = true;
    QByteArray left = Numbered(60, 49, "ABC");
    left.replace("line 55\n", "abc but changed\n");
    Compare(left, Numbered(60, 49, "ABC"));
    MainWindow& w = Window();
    QVERIFY(SelectedOn(1).find('1') != std::string::npos ||
            SelectedOn(2).find('1') != std::string::npos);
    QTest::keyClick(&w, Qt::Key(key));
    QCOMPARE(SelectedOn(1), std::string(60, '0'));
    QCOMPARE(SelectedOn(2), std::string(60, '0'));
    QVERIFY2(!StatusText().contains("selected"), qPrintable(StatusText()));
    // The page does not move this time; the selection made since still goes.
    const int top = w.TopRow();
    ClickRow(2, top + 1);
    ClickRow(1, top + 2);
    QVERIFY(IsRowSelected(1, top + 2));
    QTest::keyClick(&w, Qt::Key(key));
    QCOMPARE(w.TopRow(), top);
    QCOMPARE(SelectedOn(1), std::string(60, '0'));
    QCOMPARE(SelectedOn(2), std::string(60, '0'));
    QVERIFY2(!StatusText().contains("selected"), qPrintable(StatusText()));
    QString shown;
    CloseNextBox(shown);
    FindDialog* dialog = OpenFind("abc");
    dialog->FindButton->click();
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(w.Session().CurrentRowFile, 49);
  }

  // The user's keys go to the widget that has the focus: after F5 that is
  // the scroll bar, which takes Home and End for itself unless the window
  // claims them. Two 60-line files with five differences, "abc" on lines 10
  // and 50: F5 selects row 20; End and Home clear both selections, also after
  // a click on row 15; a search then finds line 10, the first match.
  void HomeAndEndWhereTheFocusIs() {
    Settings.TextSelectFirstDifference = false;
    QByteArray left = Numbered(60, 9, "abc");
    left.replace("line 50\n", "abc\n");
    QByteArray right = left;
    for (const char* line : {"line 20\n", "line 30\n", "line 40\n", "line 45\n", "line 55\n"})
      right.replace(line, QByteArray(line).toUpper());
    Compare(left, right);
    MainWindow& w = Window();
    QTest::keyClick(FocusedPart(), Qt::Key_F5);
    QCOMPARE(w.Session().CurrentRowFile, 19);
    QVERIFY2(StatusText().contains("1 selected line"), qPrintable(StatusText()));
    QWidget* focused = FocusedPart();
    // What is left after the key: nothing, or what went wrong.
    const auto press = [&](Qt::Key key) -> QString {
      QTest::keyClick(FocusedPart(), key);
      const QString name = key == Qt::Key_Home ? "Home" : "End";
      if (SelectedOn(1) != std::string(60, '0') || SelectedOn(2) != std::string(60, '0') ||
          StatusText().contains("selected"))
        return name + " kept a selection: " + StatusText();
      if (FocusedPart() != focused) return name + " moved the focus";
      return {};
    };
    QCOMPARE(press(Qt::Key_End), QString());
    QVERIFY(w.TopRow() > 1);
    QCOMPARE(press(Qt::Key_Home), QString());
    QCOMPARE(w.TopRow(), 1);
    ClickRow(1, 14);
    QVERIFY(IsRowSelected(1, 14));
    QCOMPARE(press(Qt::Key_End), QString());
    ClickRow(1, w.TopRow() + 1);
    QVERIFY(IsRowSelected(1, w.TopRow() + 1));
    QCOMPARE(press(Qt::Key_Home), QString());
    QString shown;
    CloseNextBox(shown);
    OpenFind("abc")->FindButton->click();
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(w.Session().CurrentRowFile, 9);
  }

  // A line editor the user types in keeps Home and End for its text cursor;
  // the rows stay as they are.
  void ALineEditorKeepsHomeAndEnd() {
    Settings.TextSelectFirstDifference = true;
    Compare(Numbered(60, 30, "abc def"), Numbered(60, 30, "abc xyz"));
    QLineEdit* editor = Editor(1);
    QVERIFY(!editor->isReadOnly());
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(5, editor->height() / 2));
    QCOMPARE(QApplication::focusWidget(), editor);
    const std::string selected = SelectedOn(1) + SelectedOn(2);
    QVERIFY(selected.find('1') != std::string::npos);
    QTest::keyClick(editor, Qt::Key_End);
    QCOMPARE(editor->cursorPosition(), editor->text().size());
    QTest::keyClick(editor, Qt::Key_Home);
    QCOMPARE(editor->cursorPosition(), 0);
    QCOMPARE(editor->text(), QString("abc def"));
    QCOMPARE(SelectedOn(1) + SelectedOn(2), selected);
  }

  void EditsKeepTheCountsTogether_data() {
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QByteArray l = "a\nb\nc\nd\nold\ne\n";
    const QByteArray r = "a\nB\nc\nnew\nd\ne\n";
    // Rows: a, b|B modified, c, -|new added, d, old|- deleted, e.
    const QString start = "3 different lines (Lines: Mod=1 Add=1 Del=1)";
    QTest::newRow("an equal row made different")
        << l << r << 0 << 1 << "x" << start << "4 different lines (Lines: Mod=2 Add=1 Del=1)";
    QTest::newRow("a modified row made equal")
        << l << r << 1 << 1 << "B" << start << "2 different lines (Lines: Mod=0 Add=1 Del=1)";
    QTest::newRow("an added row given its left line")
        << l << r << 3 << 1 << "new" << start << "2 different lines (Lines: Mod=1 Add=0 Del=1)";
    QTest::newRow("a deleted row given a different right line")
        << l << r << 5 << 2 << "other" << start << "3 different lines (Lines: Mod=2 Add=1 Del=0)";
    QTest::newRow("identical files, one line edited")
        << QByteArray("a\nb\n") << QByteArray("a\nb\n") << 1 << 2 << "c"
        << "Files are identical"
        << "1 different line (Lines: Mod=1 Add=0 Del=0)";
  }

  void EditsKeepTheCountsTogether() {
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(int, row);
    QFETCH(int, side);
    QFETCH(QString, typed);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Settings.TextDifferencesOnly = false;
    Compare(left, right);
    QVERIFY2(StatusText().contains(before), qPrintable(StatusText()));
    ClickRow(OtherSide(side), row);
    QLineEdit* editor = Editor(side);
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QCOMPARE(QString::fromUtf8(GetLineRowText(side, row)), typed);
    QVERIFY2(StatusText().contains(after), qPrintable(StatusText()));
  }
};

QTEST_MAIN(TstSelectionCounts)
#include "tst_SelectionCounts.moc"
