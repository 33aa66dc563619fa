// The "More Filters" window: its fields round-trip to the settings, a
// change is reported once it is taken, letters in a number stop the
// transfer, the warnings and the arrows' limits.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "../CaptionCheck.h"
#include "foldercompare/gui/CompFolderExt.h"
#include "foundation/Settings.h"

class TstCompFolderExt : public QObject {
  Q_OBJECT

 private slots:
  void init() { Settings = TSettings(); }

  // Every label in full, with the dated and the "days ago" texts and the
  // byte counts of large sizes.
  void CaptionsShowInFull() {
    for (bool daysAgo : {true, false}) {
      TSettings s;
      s.FCExclSmaller = s.FCExclLarger = s.FCExclOlder = s.FCExclNewer = true;
      s.FCSmaller = 999;
      s.FCSmallerUnit = 3;
      s.FCLarger = 1000;
      s.FCLargerUnit = 4;
      s.FCUseDaysAgo = daysAgo;
      s.FCOlderDays = 365;
      s.FCNewerDays = 2;
      TF_CmpSettingsExt w(s);
      w.SlideIn(nullptr);
      QCoreApplication::processEvents();
      const QStringList cut = CutCaptions(&w);
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
    }
  }

  void SettingsShowAndComeBack() {
    TSettings s;
    s.FCExclSmaller = true;
    s.FCSmaller = 12;
    s.FCSmallerUnit = 2;
    s.FCExclLarger = false;
    s.FCLarger = 7;
    s.FCExclOlder = true;
    s.FCUseDaysAgo = true;
    s.FCOlderDays = 30;
    s.FCExclHiddenF = afExclIfSet;
    s.FCExclSystemD = afExclIfNotSet;
    TF_CmpSettingsExt w(s);
    int reported = 0;
    w.OnFiltersChanged = [&reported] { ++reported; };
    w.SlideIn(nullptr);
    QCOMPARE(reported, 0);  // filling the controls reports nothing
    QVERIFY(w.CB_FCExclSmaller->isChecked());
    QCOMPARE(w.E_SmallerSize->text(), QString("12"));
    QCOMPARE(w.CB_SmallerUnits->currentText(), QString("MiB"));
    QCOMPARE(w.E_FCOlderDays->text(), QString("30"));
    QVERIFY(w.RB[agFileHidden][1]->isChecked());
    QVERIFY(w.RB[agDirSystem][2]->isChecked());
    QVERIFY(w.RB[agFileArchive][0]->isChecked());
    QCOMPARE(w.L_SmalerSize->text(), QString("(< 12.582.912 Bytes)"));
    // The dated label says "days ago" once, the unchecked one only that.
    QCOMPARE(w.L_ODays->text().count("days ago"), 1);
    QVERIFY(w.L_ODays->text().contains("(< "));
    QCOMPARE(w.L_NDays->text(), QString("days ago"));
    // Every change goes into the settings at once and is reported.
    w.CB_FCExclLarger->click();
    QVERIFY(s.FCExclLarger);
    w.RB[agFileArchive][2]->click();
    QCOMPARE(int(s.FCExclArchive), int(afExclIfNotSet));
    w.E_LargerSize->selectAll();
    QTest::keyClicks(w.E_LargerSize, "99");
    QCOMPARE(s.FCLarger, 99);
    w.CB_LargerUnits->setCurrentIndex(4);
    QCOMPARE(s.FCLargerUnit, 4);
    QVERIFY(reported >= 4);
    // A fresh window shows what was stored.
    TF_CmpSettingsExt again(s);
    again.LoadControls();
    QCOMPARE(again.E_LargerSize->text(), QString("99"));
    QVERIFY(again.RB[agFileArchive][2]->isChecked());
    QVERIFY(again.CB_FCExclLarger->isChecked());
    QVERIFY(again.AnyFilterActive());
  }

  void LettersStopTheTransfer() {
    TSettings s;
    s.FCExclSmaller = true;
    s.FCSmaller = 5;
    TF_CmpSettingsExt w(s);
    int reported = 0;
    w.OnFiltersChanged = [&reported] { ++reported; };
    w.SlideIn(nullptr);
    w.E_SmallerSize->selectAll();
    QTest::keyClicks(w.E_SmallerSize, "abc");
    QCOMPARE(s.FCSmaller, 5);
    QCOMPARE(reported, 0);
  }

  void WarningsAndArrows() {
    TSettings s;
    s.FCExclSmaller = s.FCExclLarger = true;
    s.FCSmaller = 10;
    s.FCLarger = 5;
    s.FCSmallerUnit = s.FCLargerUnit = 1;
    s.FCExclOlder = true;
    s.FCOlderDays = 150000;
    TF_CmpSettingsExt w(s);
    w.SlideIn(nullptr);
    QVERIFY(!w.UpdateFilterState());
    QVERIFY(!w.I_SizeWarning->isHidden());
    QVERIFY(!w.GB_SizeFilter->toolTip().isEmpty());
    w.E_SmallerSize->selectAll();
    QTest::keyClicks(w.E_SmallerSize, "5");
    QVERIFY(w.UpdateFilterState());
    QVERIFY(w.I_SizeWarning->isHidden());
    // The day arrows stay inside 0..150000.
    w.UpDown[4]->click();
    QCOMPARE(w.E_FCOlderDays->text(), QString("150000"));
    QCOMPARE(s.FCOlderDays, 150000);
    w.E_FCOlderDays->setText("0");
    w.UpDown[5]->click();
    QCOMPARE(w.E_FCOlderDays->text(), QString("0"));
    QCOMPARE(s.FCOlderDays, 0);
  }

  void StyleOnlyWhileDocked() {
    TSettings s;
    TF_CmpSettingsExt w(s);
    w.SetFormStyleMode(1);
    QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
    w.SlideIn(nullptr);
    w.SetFormStyleMode(3);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    w.SlideOut(true, nullptr);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.IsDocked());
  }
};

QTEST_MAIN(TstCompFolderExt)
#include "tst_CompFolderExt.moc"
