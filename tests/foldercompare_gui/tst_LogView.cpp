// The log viewer: a written compare log shown with its counts, the result
// filters, the free-text filter with a path, and a missing log.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "foldercompare/LogChannel.h"
#include "foldercompare/gui/LogView.h"
#include "foundation/Settings.h"

namespace fs = std::filesystem;

class TstLogView : public QObject {
  Q_OBJECT

 private:
  // A directory for this process, created afresh in init and deleted in cleanup.
  fs::path Root_;
  std::string Base() const { return (Root_ / "fclog").string(); }

  // Writes four lines per group: Left path, Right path, result line and a note. Each group with i
  // % 4 == 3 is an error, so 8 groups give errors at 3 and 7.
  void WriteLog(int groups) {
    TLogChannels logs(Base());
    constexpr int ch = TLogChannels::FolderCompareLog;
    for (int32_t colour : {0, 255, 128}) logs.AddLogColor(ch, colour);
    logs.OpenLog(ch, 0, 0, 0);
    for (int i = 0; i < groups; ++i) {
      const bool bad = i % 4 == 3;
      // The path is RTF-escaped so its backslashes survive, and the view's plain text shows it
      // with single backslashes.
      logs.AddLogLine(ch, "Left:  " + RtfEscape("C\\data\\f" + std::to_string(i) + ".txt"), false);
      logs.AddLogLine(ch, "Right: " + RtfEscape("/r/f" + std::to_string(i) + ".txt"), false);
      logs.AddLogLine(ch,
                      bad ? " => COMPARE-RESULT: \\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 "
                          : " => COMPARE-RESULT:  OK!",
                      false);
      logs.AddLogLine(ch, "note", false);
    }
    // For 8 groups this gives 10, 6 and 2, and the view reports 2 skipped files, the remainder of
    // 10 after 6 and 2.
    logs.SetLogCounters(ch, groups + 2, groups - groups / 4, groups / 4);
    QCOMPARE(logs.SaveLog(ch), 0);
  }

  // Each log line becomes one block of the document.
  static int Lines(const TfLogView& v) { return v.RE_LogView->document()->blockCount(); }

 private slots:
  void init() {
    // The process id keeps concurrent runs from sharing a directory; Settings is reset so no
    // earlier options affect the view.
    Root_ = fs::temp_directory_path() / ("tarvik_logview_" + std::to_string(::getpid()));
    fs::remove_all(Root_);
    fs::create_directories(Root_);
    Settings = TSettings();
  }
  void cleanup() { fs::remove_all(Root_); }

  void ShowsTheLogWithItsCounts() {
    WriteLog(8);
    TfLogView v(Base());
    v.ShowLogFile(0);
    QVERIFY(v.isVisible());
    QVERIFY(v.windowTitle().contains("fclog0"));
    const QString text = v.RE_LogView->toPlainText();
    QVERIFY(text.contains("Left:  C\\data\\f0.txt"));
    QCOMPARE(Lines(v), 8 * 4);
    QCOMPARE(v.B_Total->text(), QString("Total # of files: 10"));
    QCOMPARE(v.B_Errors->text(), QString("Errors: 2"));
    QVERIFY(v.B_Errors->isEnabled());
    QVERIFY(v.B_Errors->font().bold());
    QCOMPARE(v.B_Skipped->text(), QString("Skipped files: 2"));
    QVERIFY(v.B_Successful->isEnabled());
    // The error lines keep their colour.
    QTextCursor c = v.RE_LogView->document()->find("NOT Equal");
    QVERIFY(!c.isNull());
    QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
  }

  void FiltersByResultAndFreeText() {
    WriteLog(8);
    TfLogView v(Base());
    v.ShowLogFile(0);
    v.B_Errors->click();
    // The filter keeps whole groups: 2 error groups of 4 lines each.
    QCOMPARE(Lines(v), 2 * 4);
    QVERIFY(v.RE_LogView->toPlainText().contains("f3.txt"));
    QVERIFY(!v.RE_LogView->toPlainText().contains("f0.txt"));
    QCOMPARE(v.B_Total->text(), QString("Total # of files: 10"));  // counts of the whole log
    // A typed path with single backslashes finds the logged one.
    v.E_Search->setText("C\\data\\f5");
    v.B_FreeTextFilter->click();
    QCOMPARE(v.L_FreeTextCount->text(), QString("1 matches"));
    QVERIFY(v.RE_LogView->toPlainText().contains("f5.txt"));
    // Text of the fourth line only selects nothing.
    v.E_Search->setText("note");
    QTest::keyClick(v.E_Search, Qt::Key_Return);
    QCOMPARE(v.L_FreeTextCount->text(), QString("0 matches"));
    // With no match the view is left empty.
    QCOMPARE(v.RE_LogView->toPlainText(), QString());
    // Showing all results clears the free-text filter and its count.
    v.B_Total->click();
    QCOMPARE(Lines(v), 8 * 4);
    QCOMPARE(v.L_FreeTextCount->text(), QString());
  }

  void MissingLog() {
    TfLogView v(Base());
    // Log 1 was never written.
    v.ShowLogFile(1);
    QVERIFY(v.RE_LogView->toPlainText().contains("' not found! <=="));
    QCOMPARE(v.windowTitle(), QString("  LogView "));
    QVERIFY(!v.B_Errors->isEnabled());
    QVERIFY(!v.B_Skipped->isEnabled());
    QVERIFY(!v.B_Successful->isEnabled());
  }

  void ManyLinesStayLines() {
    // 50000 groups make 200000 lines, and 12500 of them are error groups.
    WriteLog(50000);
    TfLogView v(Base());
    v.ShowLogFile(0);
    QCOMPARE(Lines(v), 200000);
    v.B_Errors->click();
    QCOMPARE(Lines(v), 12500 * 4);
  }
};

QTEST_MAIN(TstLogView)
#include "tst_LogView.moc"
