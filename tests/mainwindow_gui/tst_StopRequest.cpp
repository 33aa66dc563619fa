// Esc stops the work that runs; it must not hold back the compares the user
// starts afterwards.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <functional>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/SettingsDialog.h"

class TstStopRequest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // 101 lines a side: line 30 differs, and the right has five more lines
  // after line 60 (106 rows, 6 different lines).
  void CompareChangedAndAddedLines() {
    QByteArray left, right;
    for (int i = 1; i <= 100; ++i) {
      left += "line " + QByteArray::number(i) + "\n";
      right += "line " + QByteArray::number(i) + "\n";
      if (i == 30) left += "line 30 or less\n", right += "line 30 and more\n";
      if (i == 60) right += "new 1\nnew 2\nnew 3\nnew 4\nnew 5\n";
    }
    Compare(left, right);
  }

  QString StatusText() { return Part<QLabel>(Window(), "StatusBarLabel")->text(); }

  // The left file alone, then the pair again: the pair is compared anew.
  void ViewLeftFileAndBack() {
    QAction* viewMode = Part<QAction>(Window(), "ViewModeTool");
    viewMode->trigger();
    QVERIFY(FileViewMode);
    viewMode->trigger();
    QVERIFY(!FileViewMode);
  }

  // A compare option changed in the settings: the loaded lines are compared
  // again (the differing lines differ in more than case).
  void IgnoreCaseInTheSettings() {
    Part<QAction>(Window(), "SettingsAction")->trigger();
    QVERIFY(OpenSettingsDialog);
    OpenSettingsDialog->Check("CB_IgnoreCase")->setChecked(true);
    OpenSettingsDialog->OkClicked(true);
    QVERIFY(!OpenSettingsDialog);
    QVERIFY(Settings.TextIgnoreCase);
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
  }

  void cleanup() {
    CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void EscWhileNothingRunsLeavesTheNextCompareWhole_data() {
    QTest::addColumn<int>("path");
    QTest::newRow("view the left file and back") << 0;
    QTest::newRow("a compare option changed") << 1;
  }

  void EscWhileNothingRunsLeavesTheNextCompareWhole() {
    QFETCH(int, path);
    CompareChangedAndAddedLines();
    QCOMPARE(LineRowCount, 106);
    QVERIFY2(StatusText().contains("6 different lines"), qPrintable(StatusText()));
    QTest::keyClick(&Window(), Qt::Key_Escape);
    QVERIFY(Window().IsStopRequested());
    if (path == 0)
      ViewLeftFileAndBack();
    else
      IgnoreCaseInTheSettings();
    // The fillers opposite the added lines are back, and every difference
    // is counted.
    QCOMPARE(LineRowCount, 106);
    QVERIFY2(StatusText().contains("6 different lines"), qPrintable(StatusText()));
  }
};

QTEST_MAIN(TstStopRequest)
#include "tst_StopRequest.moc"
