/*
 * Qt Test checks of DebugWindow: its layout, hiding by Esc or Close, numbered trace lines, time
 * differences read from an injected clock, clearing, and its geometry kept in the global Settings.
 * Each test starts from default settings and a new window whose clock the test moves by hand, so
 * the time differences come out exact.
 */
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cstdint>
#include <memory>

#include "foundation/gui/DebugWindow.h"
#include "foundation/settings/Settings.h"

namespace {

// A clock the test moves by hand (nanoseconds).
struct FakeClock {
  // Starts at one second; only differences between readings show in the trace.
  std::int64_t now = 1000000000;
  DebugWindow::ClockFunc Fn() {
    // Captures this, so the clock must outlive the window: dbg_ is declared after clock_ and is
    // destroyed first.
    return [this] { return now; };
  }
};

QStringList Lines(const DebugWindow& dbg) { return dbg.TraceText->toPlainText().split('\n'); }

QString LastLine(const DebugWindow& dbg) { return Lines(dbg).last(); }

}  // namespace

class TstDebugWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Defaults go in before the window is built, since the window takes its size and place from
    // Settings.
    Settings = ProgramSettings();
    dbg_ = std::make_unique<DebugWindow>();
    dbg_->SetClock(clock_.Fn());
  }
  void cleanup() { dbg_.reset(); }

  void formAsLaidOut() {
    QCOMPARE(dbg_->windowTitle(), QString("Debug"));
    QCOMPARE(dbg_->ClearButton->text(), QString("Clear"));
    QCOMPARE(dbg_->CloseButton->text(), QString("Close"));
    QCOMPARE(dbg_->TimeDifferenceCheck->text(), QString("Show time difference in"));
    QCOMPARE(dbg_->MicrosecondsRadio->text(), QString::fromUtf8("\u00b5s"));
    QVERIFY(dbg_->MillisecondsRadio->isChecked());
    QVERIFY(!dbg_->MillisecondsRadio->isEnabled());
    QVERIFY(!dbg_->MicrosecondsRadio->isEnabled());
    QVERIFY(dbg_->TraceText->isReadOnly());
    QCOMPARE(dbg_->TraceText->font().pixelSize(), 13);
    QVERIFY(!(dbg_->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(FirstDebugWindow, dbg_.get());
  }

  // Esc closes it as its Close button does, also from its check box.
  void escClosesIt() {
    for (QWidget* focus :
         {static_cast<QWidget*>(dbg_.get()), static_cast<QWidget*>(dbg_->TimeDifferenceCheck)}) {
      // Each round shows the window again, because the Esc of the round before hid it.
      dbg_->Add("shown");
      QVERIFY(dbg_->isVisible());
      QTest::keyClick(focus, Qt::Key_Escape);
      QVERIFY(!dbg_->isVisible());
    }
  }

  void numberedLinesWithoutTimes() {
    QVERIFY(dbg_->isHidden());
    dbg_->Add("hello");
    QVERIFY(dbg_->isVisible());  // a hidden window is shown
    dbg_->AddInt(-42);
    dbg_->Add("\xc3\xa4");
    // Numbers are right-aligned in four places, followed by ": ".
    QCOMPARE(Lines(*dbg_),
             QStringList({"   1: hello", "   2: -42", QString::fromUtf8("   3: \xc3\xa4")}));
    dbg_->ClearButton->click();
    dbg_->Add("again");
    QCOMPARE(Lines(*dbg_), QStringList({"   1: again"}));
  }

  void lineNumbersBeyondFourDigits() {
    for (int i = 0; i < 10000; ++i) dbg_->Add("x");
    // A five-digit number fills the field with no leading spaces.
    QCOMPARE(LastLine(*dbg_), QString("10000: x"));
    QCOMPARE(dbg_->TraceText->verticalScrollBar()->value(),
             dbg_->TraceText->verticalScrollBar()->maximum());  // scrolled to the end
  }

  void timeDifferencesInMsAndUs() {
    dbg_->SetTimeDifMode(true);
    QVERIFY(dbg_->TimeDifferenceCheck->isChecked());
    QVERIFY(dbg_->MillisecondsRadio->isEnabled() && dbg_->MicrosecondsRadio->isEnabled());
    dbg_->Add("first");
    clock_.now += 1234567;
    dbg_->Add("second");
    dbg_->MicrosecondsRadio->click();
    clock_.now += 2000;
    dbg_->Add("third");
    // No time is shown on the first line; 1234567 ns shows as 1.235 ms, and after switching units
    // 2000 ns shows as 2.000 µs.
    QCOMPARE(Lines(*dbg_), QStringList({"   1: first", "   2:(dt:1.235ms) second",
                                        QString::fromUtf8("   3:(dt:2.000\u00b5s) third")}));
  }

  void switchingOnLaterStartsTheTiming() {
    dbg_->Add("a");
    clock_.now += 5000000000;  // a long quiet time before the switch
    dbg_->TimeDifferenceCheck->click();
    QVERIFY(dbg_->MillisecondsRadio->isEnabled());
    dbg_->Add("b");
    clock_.now += 3000000;
    dbg_->Add("c");
    // Line b has no dt, so the 5 s before the switch is not counted; c shows the 3 ms since b.
    QCOMPARE(Lines(*dbg_), QStringList({"   1: a", "   2: b", "   3:(dt:3.000ms) c"}));
    // Switched off: plain lines again, no stale time difference.
    dbg_->TimeDifferenceCheck->click();
    QVERIFY(!dbg_->MillisecondsRadio->isEnabled());
    dbg_->Add("d");
    QCOMPARE(LastLine(*dbg_), QString("   4: d"));
  }

  void clearRestartsTiming() {
    dbg_->SetTimeDifMode(true);
    dbg_->Add("a");
    clock_.now += 1000000;
    dbg_->Add("b");
    dbg_->ClearButton->click();
    clock_.now += 1000000;
    dbg_->Add("c");
    // Clear restarts the numbering and drops the last time, so c has no dt although 1 ms passed.
    QCOMPARE(Lines(*dbg_), QStringList({"   1: c"}));
  }

  void geometryFromAndToSettings() {
    dbg_.reset();
    Settings.DebugWindowWidth = 420;
    Settings.DebugWindowHeight = 230;
    Settings.DebugWindowLeft = 33;
    Settings.DebugWindowTop = 44;
    dbg_ = std::make_unique<DebugWindow>();
    QCOMPARE(dbg_->size(), QSize(420, 230));
    QCOMPARE(dbg_->pos(), QPoint(33, 44));
    dbg_->show();
    dbg_->resize(500, 260);
    dbg_->move(70, 80);
    // close() hides the window and writes its moved and resized geometry back into Settings.
    QVERIFY(dbg_->close());
    QVERIFY(dbg_->isHidden());
    QCOMPARE(Settings.DebugWindowWidth, 500);
    QCOMPARE(Settings.DebugWindowHeight, 260);
    QCOMPARE(Settings.DebugWindowLeft, 70);
    QCOMPARE(Settings.DebugWindowTop, 80);
  }

  void closeButtonHides() {
    dbg_->Add("x");
    QVERIFY(dbg_->isVisible());
    dbg_->CloseButton->click();
    QVERIFY(dbg_->isHidden());
    QCOMPARE(LastLine(*dbg_), QString("   1: x"));  // the lines stay
  }

 private:
  FakeClock clock_;
  std::unique_ptr<DebugWindow> dbg_;
};

QTEST_MAIN(TstDebugWindow)
#include "tst_DebugWindow.moc"
