// Qt Test functions with known outcomes, run only by test_Verdicts.cpp,
// which checks the program's exit code for each set of them.
#include <QObject>
#include <QTest>
#include <cstdio>

class QProbe : public QObject {
  Q_OBJECT

 private slots:
  void passes() { QVERIFY(true); }
  void skips() { QSKIP("skipped on purpose"); }
  void failsPrintingTheSkipLine() {
    std::printf("SKIP   : QProbe::passes() skipped on purpose\n");
    QFAIL("failed on purpose");
  }
};

QTEST_MAIN(QProbe)
#include "qprobe_Verdicts.moc"
