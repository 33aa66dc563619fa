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
#include <limits>

#include "../CaptionCheck.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foundation/settings/Settings.h"

class TstMoreFiltersWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() { Settings = ProgramSettings(); }

  // Every label in full, with the dated and the "days ago" texts and the
  // byte counts of large sizes.
  void CaptionsShowInFull() {
    for (bool daysAgo : {true, false}) {
      ProgramSettings s;
      s.FilterSmallerOn = s.FilterLargerOn = s.FilterOlderOn = s.FilterNewerOn = true;
      s.FilterSmallerSize = 999;
      s.FilterSmallerUnit = 3;
      s.FilterLargerSize = 1000;
      s.FilterLargerUnit = 4;
      s.FilterDatesInDays = daysAgo;
      s.FilterOlderDays = 365;
      s.FilterNewerDays = 2;
      MoreFiltersWindow w(s);
      w.SlideIn(nullptr);
      QCoreApplication::processEvents();
      const QStringList cut = CutCaptions(&w);
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
    }
  }

  // Every number a box takes shows whole, from its first digit to its last,
  // up to the ends of its range, with the byte counts shown beside them.
  void NumberBoxesShowEveryNumberTheyTake() {
    ProgramSettings s;
    s.FilterSmallerOn = s.FilterLargerOn = s.FilterOlderOn = s.FilterNewerOn = true;
    s.FilterSmallerUnit = s.FilterLargerUnit = 4;
    MoreFiltersWindow w(s);
    w.SlideIn(nullptr);
    struct Case {
      QLineEdit* Box;
      QStringList Numbers;
    };
    const QStringList sizes{"0", "7", "100000", "2147483647", "+2147483647", "-2147483648"};
    const QStringList days{"0", "365", "100000", "150000"};
    const Case cases[] = {{w.SmallerSizeEdit, sizes},
                          {w.LargerSizeEdit, sizes},
                          {w.OlderDaysEdit, days},
                          {w.NewerDaysEdit, days}};
    for (const Case& c : cases) {
      for (const QString& n : c.Numbers) {
        c.Box->selectAll();
        QTest::keyClicks(c.Box, n);
        QCoreApplication::processEvents();
        QCOMPARE(c.Box->text(), n);
        // Painted, the box scrolls its text so that the cursor at its end
        // shows; the first digit must still be at the box's left.
        c.Box->grab();
        const QRect r = c.Box->contentsRect();
        QVERIFY2(c.Box->cursorPositionAt(QPoint(r.left() + 3, r.center().y())) == 0,
                 qPrintable(c.Box->objectName() + " " + n));
        QVERIFY2(c.Box->cursorPositionAt(QPoint(r.right() - 3, r.center().y())) == n.size(),
                 qPrintable(c.Box->objectName() + " " + n));
      }
    }
    QCOMPARE(s.FilterLargerSize, std::numeric_limits<int>::min());
    QCOMPARE(s.FilterOlderDays, 150000);
  }

  void SettingsShowAndComeBack() {
    ProgramSettings s;
    s.FilterSmallerOn = true;
    s.FilterSmallerSize = 12;
    s.FilterSmallerUnit = 2;
    s.FilterLargerOn = false;
    s.FilterLargerSize = 7;
    s.FilterOlderOn = true;
    s.FilterDatesInDays = true;
    s.FilterOlderDays = 30;
    s.FilterFileHidden = afExclIfSet;
    s.FilterFolderSystem = afExclIfNotSet;
    MoreFiltersWindow w(s);
    int reported = 0;
    w.OnFiltersChanged = [&reported] { ++reported; };
    w.SlideIn(nullptr);
    QCOMPARE(reported, 0);  // filling the controls reports nothing
    QVERIFY(w.ExcludeSmallerCheck->isChecked());
    QCOMPARE(w.SmallerSizeEdit->text(), QString("12"));
    QCOMPARE(w.SmallerUnitsCombo->currentText(), QString("MiB"));
    QCOMPARE(w.OlderDaysEdit->text(), QString("30"));
    QVERIFY(w.RB[agFileHidden][1]->isChecked());
    QVERIFY(w.RB[agDirSystem][2]->isChecked());
    QVERIFY(w.RB[agFileArchive][0]->isChecked());
    QCOMPARE(w.SmallerSizeLabel->text(), QString("(< 12.582.912 Bytes)"));
    // The dated label says "days ago" once, the unchecked one only that.
    QCOMPARE(w.OlderDaysLabel->text().count("days ago"), 1);
    QVERIFY(w.OlderDaysLabel->text().contains("(< "));
    QCOMPARE(w.NewerDaysLabel->text(), QString("days ago"));
    // Every change goes into the settings at once and is reported.
    w.ExcludeLargerCheck->click();
    QVERIFY(s.FilterLargerOn);
    w.RB[agFileArchive][2]->click();
    QCOMPARE(int(s.FilterFileArchive), int(afExclIfNotSet));
    w.LargerSizeEdit->selectAll();
    QTest::keyClicks(w.LargerSizeEdit, "99");
    QCOMPARE(s.FilterLargerSize, 99);
    w.LargerUnitsCombo->setCurrentIndex(4);
    QCOMPARE(s.FilterLargerUnit, 4);
    QVERIFY(reported >= 4);
    // A fresh window shows what was stored.
    MoreFiltersWindow again(s);
    again.LoadControls();
    QCOMPARE(again.LargerSizeEdit->text(), QString("99"));
    QVERIFY(again.RB[agFileArchive][2]->isChecked());
    QVERIFY(again.ExcludeLargerCheck->isChecked());
    QVERIFY(again.AnyFilterActive());
  }

  void LettersStopTheTransfer() {
    ProgramSettings s;
    s.FilterSmallerOn = true;
    s.FilterSmallerSize = 5;
    MoreFiltersWindow w(s);
    int reported = 0;
    w.OnFiltersChanged = [&reported] { ++reported; };
    w.SlideIn(nullptr);
    w.SmallerSizeEdit->selectAll();
    QTest::keyClicks(w.SmallerSizeEdit, "abc");
    QCOMPARE(s.FilterSmallerSize, 5);
    QCOMPARE(reported, 0);
  }

  void WarningsAndArrows() {
    ProgramSettings s;
    s.FilterSmallerOn = s.FilterLargerOn = true;
    s.FilterSmallerSize = 10;
    s.FilterLargerSize = 5;
    s.FilterSmallerUnit = s.FilterLargerUnit = 1;
    s.FilterOlderOn = true;
    s.FilterOlderDays = 150000;
    MoreFiltersWindow w(s);
    w.SlideIn(nullptr);
    QVERIFY(!w.UpdateFilterState());
    QVERIFY(!w.SizeWarningIcon->isHidden());
    QVERIFY(!w.SizeFilterGroup->toolTip().isEmpty());
    w.SmallerSizeEdit->selectAll();
    QTest::keyClicks(w.SmallerSizeEdit, "5");
    QVERIFY(w.UpdateFilterState());
    QVERIFY(w.SizeWarningIcon->isHidden());
    // The day arrows stay inside 0..150000.
    w.UpDown[4]->click();
    QCOMPARE(w.OlderDaysEdit->text(), QString("150000"));
    QCOMPARE(s.FilterOlderDays, 150000);
    w.OlderDaysEdit->setText("0");
    w.UpDown[5]->click();
    QCOMPARE(w.OlderDaysEdit->text(), QString("0"));
    QCOMPARE(s.FilterOlderDays, 0);
  }

  void StyleOnlyWhileDocked() {
    ProgramSettings s;
    MoreFiltersWindow w(s);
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

QTEST_MAIN(TstMoreFiltersWindow)
#include "tst_MoreFiltersWindow.moc"
