// A compare the user cancels stops at once, whichever way the user asks (Esc
// or Cancel in the progress window, Esc in the main window) and in whichever
// phase it is (the line diff or the in-line marks after it), and it is told
// as cancelled, never as a verdict.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <random>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/StatusWindow.h"

class TstCompareCancel : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // The same lines on both sides, the right ones shuffled: every line moves,
  // and most rows get in-line marks.
  void WriteShuffledPair(int lines) {
    std::vector<int> order(lines);
    std::iota(order.begin(), order.end(), 1);
    QByteArray left, right;
    for (int n : order) left += "line number " + QByteArray::number(n) + "\n";
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int n : order) right += "line number " + QByteArray::number(n) + "\n";
    Write("left.txt", left);
    Write("right.txt", right);
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  void CancelStopsTheCompareAndGivesNoVerdict_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("marking");
    const char* ways[] = {"Esc in the progress window", "its Cancel button",
                          "Esc in the main window"};
    for (int way = 0; way < 3; ++way)
      for (bool marking : {false, true})
        QTest::newRow(qPrintable(QString(ways[way]) + (marking ? ", marking" : ", diff")))
            << way << marking;
  }

  void CancelStopsTheCompareAndGivesNoVerdict() {
    QFETCH(int, way);
    QFETCH(bool, marking);
    WriteShuffledPair(200000);
    MainWindow& w = Window();
    w.OpenSideFile(1, Dir_.filePath("left.txt").toStdString());
    auto* status = Part<StatusWindow>(w, "StatusWin");
    // Every pass of the event loop while the compare runs: the phase is
    // told by the progress, which starts again from 0 for the marks.
    bool comparing = false, cancelled = false;
    int highest = 0, passesAfter = 0;
    QTimer pass;
    pass.setInterval(0);
    connect(&pass, &QTimer::timeout, [&] {
      if (cancelled) {
        ++passesAfter;
        return;
      }
      if (status->FirstLineLabel->text() != "Comparing both files") return;
      const int percent = status->ProgressBar->value();
      if (!comparing) {
        comparing = true;
        highest = percent;
      }
      highest = std::max(highest, percent);
      const bool inMarks = highest >= 50 && percent < 20;
      if (marking != inMarks || (!marking && percent == 0)) return;
      cancelled = true;
      if (way == 0)
        QTest::keyClick(status, Qt::Key_Escape);
      else if (way == 1)
        status->CancelButton->click();
      else
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    pass.start();
    w.OpenSideFile(2, Dir_.filePath("right.txt").toStdString());
    pass.stop();
    QVERIFY(cancelled);
    // The compare stopped at its next look at the window, not at its end.
    QVERIFY2(passesAfter <= 2, qPrintable(QString::number(passesAfter)));
    const QString line = Part<QLabel>(w, "StatusBarLabel")->text();
    QVERIFY2(line.contains("Compare canceled"), qPrintable(line));
    QVERIFY2(
        !line.contains("identical") && !line.contains("different lines") && !line.contains("Mod="),
        qPrintable(line));
    // The next compare runs whole and gives its verdict.
    w.OpenSideFile(2, Write("same.txt", "line number 1\n").toStdString());
    w.OpenSideFile(1, Write("same1.txt", "line number 1\n").toStdString());
    QVERIFY2(Part<QLabel>(w, "StatusBarLabel")->text().contains("Files are identical"),
             qPrintable(Part<QLabel>(w, "StatusBarLabel")->text()));
  }
};

QTEST_MAIN(TstCompareCancel)
#include "tst_CompareCancel.moc"
