// Every command that reads a side again or puts another file in its place
// asks first when a pane holds an edit: Cancel keeps the edit and the pair,
// No drops the edit and lets the command go on.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// A menu item of the window by its caption.
QAction* MenuItem(const QObject& w, const QString& caption) {
  for (QAction* a : w.findChildren<QAction*>())
    if (a->text() == caption) return a;
  qFatal("the window has no menu item %s", qPrintable(caption));
  return nullptr;
}

// Answers the modal windows that come up while it lives: the save question
// with `answer` (its text kept), a file dialog with `file`.
class Answers : public QObject {
 public:
  Answers(QMessageBox::StandardButton answer, QString file) : Answer_(answer), File_(file) {
    Timer_.setInterval(5);
    connect(&Timer_, &QTimer::timeout, this, [this] { Poll(); });
    Timer_.start();
  }
  QStringList Questions;
  int FileDialogs = 0;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("tst_seen").toBool()) return;
    modal->setProperty("tst_seen", true);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Questions << box->text();
      QAbstractButton* b = box->button(Answer_);
      QMetaObject::invokeMethod(b ? static_cast<QObject*>(b) : box, b ? "click" : "reject",
                                Qt::QueuedConnection);
    } else if (auto* dlg = qobject_cast<QFileDialog*>(modal)) {
      ++FileDialogs;
      dlg->findChild<QLineEdit*>("fileNameEdit")->setText(File_);
      QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    }
  }
  QMessageBox::StandardButton Answer_;
  QString File_;
  QTimer Timer_;
};

}  // namespace

class TstReloadQuestions : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  QLineEdit* Editor(int side) {
    return Part<QLineEdit>(Window(), side == 1 ? "LeftLineEditor" : "RightLineEditor");
  }
  // The user edits the second line of a side in its line editor.
  void EditLine(int side) {
    PaneView* pane = Part<PaneView>(Window(), side == 1 ? "LeftPane" : "RightPane");
    const PaneLayout& l = Window().Layout();
    QTest::mouseClick(
        pane, Qt::LeftButton, Qt::NoModifier,
        QPoint(20, (2 - Window().TopRow()) * l.RowHeight + l.RowHeight / 2 + l.RowHeight));
    QLineEdit* editor = Editor(side);
    editor->setFocus(Qt::MouseFocusReason);
    editor->end(false);
    QTest::keyClicks(editor, " edited");
    QVERIFY(Modified[side]);
  }

  // The commands, each as the user gives it.
  std::function<void()> Command(const QString& name) {
    MainWindow& w = Window();
    if (name == "load left")
      return [&w] { MenuItem(w, "Load file into left pane ...")->trigger(); };
    if (name == "load right")
      return [&w] { MenuItem(w, "Load file into right pane ...")->trigger(); };
    if (name == "left header button")
      return [&w] { Part<QToolButton>(w, "OpenLeftFolderButton")->click(); };
    if (name == "recent pair") return [&w] { Part<QAction>(w, "FP1")->trigger(); };
    if (name == "hex view") return [&w] { Part<QAction>(w, "HexTool")->trigger(); };
    if (name == "treat file as") return [&w] { MenuItem(w, "UTF-8 file")->trigger(); };
    if (name == "close the pair")
      return [&w] { MenuItem(w, "Close \"file compare\" view")->trigger(); };
    qFatal("no command %s", qPrintable(name));
    return {};
  }

 private slots:
  void init() {
    ResetWindowSettings();
    // A pair of the recent-files menu.
    const std::string dir = Dir_.path().toStdString() + "/";
    Settings.RecentFilePairs[1] = {dir, dir, "old1.txt", "old2.txt"};
    QVERIFY(OpenWindow());
    Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Window()));
  }

  void cleanup() { CloseWindow(); }

  void ReplacingCommandsAskFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("side");
    for (const char* c : {"load left", "load right", "left header button", "recent pair",
                          "hex view", "treat file as", "close the pair"})
      for (int side : {1, 2})
        QTest::newRow(
            qPrintable(QString("%1, %2 side edited").arg(c).arg(side == 1 ? "left" : "right")))
            << QString(c) << side;
  }

  void ReplacingCommandsAskFirst() {
    QFETCH(QString, command);
    QFETCH(int, side);
    const QString other = Write("other.txt", "other\nfile\n");
    Write("old1.txt", "x\n");
    Write("old2.txt", "y\n");
    Compare("one\ntwo\nthree\n", "one\nTWO\nthree\n");
    EditLine(side);
    const std::string edited = std::string(GetLineRowText(side, 1));
    const QString question =
        QString("The file in the %1 pane is modified!\r\nDo you want to save it?")
            .arg(side == 1 ? "left" : "right");
    {
      // Cancel: the edit and the pair stay, and no file dialog opens.
      Answers answers(QMessageBox::Cancel, other);
      Command(command)();
      QCOMPARE(answers.Questions, QStringList{question});
      QCOMPARE(answers.FileDialogs, 0);
    }
    QVERIFY(Modified[side]);
    QCOMPARE(GetLineRowText(side, 1), edited);
    QCOMPARE(FileName[1], std::string("left.txt"));
    QCOMPARE(FileName[2], std::string("right.txt"));
    {
      // No: the edit goes, and the command does its work.
      Answers answers(QMessageBox::No, other);
      Command(command)();
      QCOMPARE(answers.Questions, QStringList{question});
    }
    QVERIFY(!Modified[1]);
    QVERIFY(!Modified[2]);
    // Nothing was written.
    QFile left(Dir_.filePath("left.txt")), right(Dir_.filePath("right.txt"));
    QVERIFY(left.open(QIODevice::ReadOnly) && right.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), QByteArray("one\ntwo\nthree\n"));
    QCOMPARE(right.readAll(), QByteArray("one\nTWO\nthree\n"));
  }
};

QTEST_MAIN(TstReloadQuestions)
#include "tst_ReloadQuestions.moc"
