// The line editors under the panes edit the row they show and no other: every
// command that changes the rows refills them, an edit lands only while its
// row still holds what the editor showed, and one row stays one line.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// Answers the next modal message box with a button once it is up; before
// the answer, onBox sees the box.
void AnswerNextBox(QMessageBox::StandardButton answer,
                   const std::function<void(QMessageBox*)>& onBox = {}, int tries = 200) {
  QTimer::singleShot(10, [answer, onBox, tries] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (tries > 0) AnswerNextBox(answer, onBox, tries - 1);
      return;
    }
    if (onBox) onBox(box);
    if (QAbstractButton* b = box->button(answer))
      QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
  });
}

QStringList RowTexts(int side) {
  QStringList rows;
  for (int row = 0; row < LineRowCount; ++row) rows << QString::fromUtf8(GetLineRowText(side, row));
  return rows;
}

// Notes that a key press reached the object it watches.
class KeyWatch : public QObject {
 public:
  explicit KeyWatch(bool& seen) : Seen_(seen) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) Seen_ = true;
    return false;
  }

 private:
  bool& Seen_;
};

}  // namespace

class TstLineEditors : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  QLineEdit* Editor(int side) {
    return Part<QLineEdit>(Window(), side == 1 ? "LeftLineEditor" : "RightLineEditor");
  }
  PaneView* Pane(int side) {
    return Part<PaneView>(Window(), side == 1 ? "LeftPane" : "RightPane");
  }
  QPoint RowPoint(int row) {
    const PaneLayout& l = Window().Layout();
    return QPoint(20, (row - Window().TopRow() + 1) * l.RowHeight + l.RowHeight / 2);
  }
  void ClickRow(int side, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(Pane(side), Qt::LeftButton, modifiers, RowPoint(row));
  }
  // The selected lines of the left pane go to the right one, by the menu item.
  void CopyLinesToTheRight() {
    AnswerNextBox(QMessageBox::Yes);
    Part<QAction>(Window(), "CopyLinesAction")->trigger();
    Activate();
  }
  // The window is the active one again (after a question box): the line
  // editors take the focus.
  void Activate() {
    Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Window()));
  }
  // The user clicks into an editor and types at the end of its line.
  void TypeAtTheEnd(QLineEdit* editor, const QString& text) {
    editor->setFocus(Qt::MouseFocusReason);
    editor->end(false);
    QTest::keyClicks(editor, text);
  }
  // What the editors show is the current row's texts, or nothing without one.
  void EditorsShowTheCurrentRow() {
    const int row = Window().Session().CurrentRowFile;
    for (int side = 1; side <= 2; ++side) {
      const QString expected =
          row >= 0 && row < LineRowCount ? QString::fromUtf8(GetLineRowText(side, row)) : "";
      QCOMPARE(Editor(side)->text(), expected);
    }
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
    Activate();
  }

  void cleanup() { CloseWindow(); }

  // The block copied ends in a filler row, which deletes a right line: the
  // editors show what the rows hold now, and a typed character goes into
  // the row they show. The block is selected upwards or downwards, so the
  // current row is the deleted line's or one that stays.
  void CopiedLinesThatDeleteALine_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("currentAfter");
    QTest::newRow("the current row's line is deleted") << 1 << 2 << -1;
    QTest::newRow("the current row's line stays") << 2 << 1 << 1;
  }

  void CopiedLinesThatDeleteALine() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, currentAfter);
    Compare("one\ntwo\nthree\nl5 same\n", "one\nTWO\nextra right\nthree\nl5 same\n");
    QCOMPARE(RowTexts(2), (QStringList{"one", "TWO", "extra right", "three", "l5 same"}));
    QCOMPARE(RowTexts(1), (QStringList{"one", "two", "", "three", "l5 same"}));
    ClickRow(1, first);
    ClickRow(1, last, Qt::ShiftModifier);
    QCOMPARE(Editor(2)->text(), RowTexts(2)[last]);
    CopyLinesToTheRight();
    QCOMPARE(RowTexts(2), (QStringList{"one", "two", "three", "l5 same"}));
    QCOMPARE(Window().Session().CurrentRowFile, currentAfter);
    EditorsShowTheCurrentRow();
    TypeAtTheEnd(Editor(2), "X");
    QStringList expected{"one", "two", "three", "l5 same"};
    if (currentAfter >= 0) expected[currentAfter] += "X";
    QCOMPARE(RowTexts(2), expected);
  }

  // A line copied over the shown one in place: the editor shows the copy, and
  // a typed character adds to it instead of bringing the old line back.
  void CopiedLineOverTheShownOne() {
    Compare("one\ntwo \xe6\x97\xa5\xe6\x9c\xac\nend\n", "one\ntwo caf\xc3\xa9\nend\n");
    ClickRow(1, 1);
    QCOMPARE(Editor(2)->text(), QString::fromUtf8("two caf\xc3\xa9"));
    CopyLinesToTheRight();
    QCOMPARE(GetLineRowText(2, 1), std::string("two \xe6\x97\xa5\xe6\x9c\xac"));
    EditorsShowTheCurrentRow();
    QCOMPARE(Window().Session().CurrentRowFile, 1);  // the line copied stays the current one
    TypeAtTheEnd(Editor(2), "X");
    QCOMPARE(GetLineRowText(2, 1), std::string("two \xe6\x97\xa5\xe6\x9c\xacX"));
    QCOMPARE(RowTexts(1),
             (QStringList{"one", QString::fromUtf8("two \xe6\x97\xa5\xe6\x9c\xac"), "end"}));
  }

  // Under the "different lines" filter a copy keeps the filter: the rows, the
  // caption and the filter button agree.
  void CopyLinesKeepsTheFilter() {
    Compare("a\nb\nc\nd\ne\n", "a\nB\nc\nD\ne\n");
    MainWindow& w = Window();
    w.SwitchFilter(vfDiff);
    QCOMPARE(RowTexts(1), (QStringList{"b", "d"}));
    const QString caption = w.windowTitle();
    QVERIFY(caption.contains("-"));
    ClickRow(1, 0);
    CopyLinesToTheRight();
    QCOMPARE(TextFilter, vfDiff);
    QCOMPARE(RowTexts(1), (QStringList{"d"}));
    QCOMPARE(RowTexts(2), (QStringList{"D"}));
    QCOMPARE(w.windowTitle(), caption);
    EditorsShowTheCurrentRow();
    // The button still offers all rows, and gives them.
    w.SwitchFilter(-1);
    QCOMPARE(TextFilter, vfAll);
    QCOMPARE(RowTexts(2), (QStringList{"a", "b", "c", "D", "e"}));
  }

  // Line breaks pasted into either editor become one blank each (CR LF
  // counts as one break): the row stays one line, and the saved file is what
  // the pane shows, with the file's own line ends.
  void PastedLineBreaksStayInTheRow_data() {
    QTest::addColumn<int>("side");
    QTest::newRow("left editor") << 1;
    QTest::newRow("right editor") << 2;
  }

  void PastedLineBreaksStayInTheRow() {
    QFETCH(int, side);
    Compare("one\ntwo\nend\n", "one\nTWO\nend\n");
    ClickRow(side, 1);
    QApplication::clipboard()->setText(
        "pasted A\npasted B\r\nC\rD\xe2\x80\xa8"
        "E");
    QLineEdit* editor = Editor(side);
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    const QString shown("pasted A pasted B C D E");
    QCOMPARE(editor->text(), shown);
    QCOMPARE(QString::fromUtf8(GetLineRowText(side, 1)), shown);
    QCOMPARE(LineRowCount, 3);
    auto* fileMenu = Part<QMenu>(Window(), "FileMenu");
    fileMenu->popup(Window().mapToGlobal(QPoint(10, 10)));  // the save items follow the edits
    Part<QAction>(Window(), side == 1 ? "SaveLeftAction" : "SaveRightAction")->trigger();
    fileMenu->close();
    QVERIFY(!Modified[side]);
    QFile saved(Dir_.filePath(side == 1 ? "left.txt" : "right.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("one\npasted A pasted B C D E\nend\n"));
  }

  // A key typed into the right editor reaches it while the copy's compare
  // runs (the window handles its events meanwhile): the copy has removed a
  // filler row, so the rows are mapped anew, or has changed the shown row's
  // text in place. The keystroke lands in no row; the rows are the copy's and
  // the editors show them.
  void KeystrokeDuringACopyLandsNowhere_data() {
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<QStringList>("rightAfter");
    QTest::newRow("rows mapped anew")
        << QByteArray("one\ntwo\nthree\nfour\n") << QByteArray("one\nextra\ntwo\nthree\nFOUR\n")
        << QStringList{"one", "two", "three", "FOUR"};
    QTest::newRow("row's text changed in place")
        << QByteArray("one\ntwo\nthree\n") << QByteArray("one\nTWO\nTHREE\n")
        << QStringList{"one", "two", "THREE"};
  }

  void KeystrokeDuringACopyLandsNowhere() {
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(QStringList, rightAfter);
    Compare(left, right);
    ClickRow(1, 1);
    QLineEdit* editor = Editor(2);
    QCOMPARE(editor->text(), RowTexts(2)[1]);
    editor->setFocus(Qt::MouseFocusReason);
    editor->end(false);
    // The key is queued once the question is answered: the next events the
    // window handles are those of the compare.
    bool delivered = false;
    KeyWatch watch(delivered);
    editor->installEventFilter(&watch);
    AnswerNextBox(QMessageBox::Yes, [editor](QMessageBox* box) {
      QObject::connect(box, &QObject::destroyed, editor, [editor] {
        QCoreApplication::postEvent(
            editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "X"));
      });
    });
    Part<QAction>(Window(), "CopyLinesAction")->trigger();
    QVERIFY2(delivered, "the key did not arrive during the copy");
    QCOMPARE(RowTexts(2), rightAfter);
    QCOMPARE(RowTexts(1).filter("X").size(), 0);
    EditorsShowTheCurrentRow();
  }
};

QTEST_MAIN(TstLineEditors)
#include "tst_LineEditors.moc"
