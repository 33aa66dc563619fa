// The folder-compare dialog and its graph on a screen of 1600 x 1000 pixels,
// with the windows kept on the screen as the program keeps them: the dialog
// keeps its buttons on the screen while the run's figures show, is as high
// as its controls again when it opens for the next run, and the graph opens
// inside the screen without covering the dialog.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "FolderRunSettings.h"
#include "FramedScreens.h"
#include "QtTestMain.h"
#include "ScratchRoot.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/gui/WindowUtils.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

}  // namespace

class TstFolderDialogFits : public QObject, private ScratchRoot {
  Q_OBJECT

 private slots:
  void init() {
    MakeRoot("tarvik_folderdialogfits_");
    for (int i = 0; i < 40; ++i)
      for (const char* side : {"L/", "R/"})
        Write(side + std::to_string(i), std::string(20000, char('a' + i % 26)));
    ResetFolderRunSettings((Root_ / "L").string(), (Root_ / "R").string());
    Settings.FolderShowGraph = true;
  }
  void cleanup() {
    InitViewData();
    RemoveRoot();
  }

  void DialogAndGraphStayOnTheScreen() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(area.height(), 1000);
    MainWindow main;
    LogChannels logs((Root_ / "log").string());
    FolderCompareDialog dlg(&main, logs, nullptr);
    dlg.PumpEveryMs = 0;  // the test looks during the short run
    // Low and far right on the screen, where the run's figures and a graph
    // on the right would not fit.
    dlg.move(area.right() - 700, area.bottom() - 600);
    int phase = 0;
    int waitingHeight = 0, runningHeight = 0, reopenedHeight = 0;
    QString scanCount;
    QStringList outside;
    auto inside = [&](const char* what, const QRect& r) {
      if (!area.contains(r))
        outside << QString("%1 %2,%3 %4x%5")
                       .arg(what)
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height());
    };
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, &dlg, [&] {
      // Start is held back while the pre-scan runs.
      if (phase == 0 && FolderCompareState == cfsWaiting && dlg.isVisible() && dlg.Graph() &&
          dlg.OkButton->isEnabled()) {
        phase = 1;
        waitingHeight = dlg.height();
        inside("waiting dialog", dlg.frameGeometry());
        inside("graph", dlg.Graph()->frameGeometry());
        if (dlg.Graph()->frameGeometry().intersects(dlg.frameGeometry()))
          outside << "graph covers dialog";
        dlg.OkButton->click();
      } else if (phase == 1 && FolderCompareState == cfsRunning &&
                 dlg.CompareInfoPanel->isVisible()) {
        phase = 2;
        runningHeight = dlg.height();
        inside("running dialog", dlg.frameGeometry());
        inside("Cancel", GlobalRect(dlg.CancelButton));
      } else if (phase == 2 && FolderCompareState == cfsCancel) {
        phase = 3;
        inside("finished dialog", dlg.frameGeometry());
        inside("Close", GlobalRect(dlg.OkButton));
        dlg.OkButton->click();
      } else if (phase == 3 && FolderCompareState == cfsWaiting && dlg.isVisible()) {
        phase = 4;
        reopenedHeight = dlg.height();
        scanCount = dlg.ScanFileLabel->text();
        inside("reopened dialog", dlg.frameGeometry());
        dlg.CancelButton->click();
      }
    });
    poll.start();
    QVERIFY(dlg.CompareFolders(1, -1));
    QVERIFY(!dlg.CompareFolders(1, -1));
    poll.stop();
    QCOMPARE(phase, 4);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join("; ")));
    QVERIFY(runningHeight > waitingHeight);
    // No gaps left by the run's figures; the last run's pre-scan count gone.
    QCOMPARE(reopenedHeight, waitingHeight);
    QVERIFY2(scanCount.isEmpty(), qPrintable(scanCount));
  }
};

int main(int argc, char** argv) {
  return RunOnFramedScreen<TstFolderDialogFits>(argc, argv, 1600, 1000);
}

#include "tst_FolderDialogFits.moc"
