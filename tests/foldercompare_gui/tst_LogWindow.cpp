// The log viewer: a written compare log shown with its counts, the result
// filters, the free-text filter with a path, a missing log, copying what is
// selected, and a large log shown whole with its colours.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "foldercompare/LogChannel.h"
#include "foldercompare/LogFilter.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foldercompare/gui/LogTextView.h"
#include "foldercompare/gui/LogWindow.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

namespace fs = std::filesystem;

class TstLogWindow : public QObject {
  Q_OBJECT

 private:
  fs::path Root_;
  std::string Base() const { return (Root_ / "fclog").string(); }

  void WriteLog(int groups) {
    LogChannels logs(Base());
    constexpr int ch = LogChannels::FolderCompareLog;
    for (int32_t colour : {0, 255, 128}) logs.AddLogColor(ch, colour);
    logs.OpenLog(ch, 0, 0, 0);
    for (int i = 0; i < groups; ++i) {
      const bool bad = i % 4 == 3;
      logs.AddLogLine(ch, "Left:  " + RtfEscape("C\\data\\f" + std::to_string(i) + ".txt"), false);
      logs.AddLogLine(ch, "Right: " + RtfEscape("/r/f" + std::to_string(i) + ".txt"), false);
      logs.AddLogLine(ch,
                      bad ? " => COMPARE-RESULT: \\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 "
                          : " => COMPARE-RESULT:  OK!",
                      false);
      logs.AddLogLine(ch, "note", false);
    }
    logs.SetLogCounters(ch, groups + 2, groups - groups / 4, groups / 4);
    QCOMPARE(logs.SaveLog(ch), 0);
  }

  static int Lines(const LogWindow& v) { return v.LogText->LineCount(); }

  // The colour and weight a line is drawn with at a character.
  static std::pair<QColor, bool> FormatAt(const LogWindow& v, int line, int column) {
    for (const QTextLayout::FormatRange& r : v.LogText->LineFormats(line))
      if (column >= r.start && column < r.start + r.length)
        return {r.format.foreground().color(), r.format.fontWeight() == QFont::Bold};
    return {QColor(), false};
  }

 private slots:
  void init() {
    Root_ = fs::temp_directory_path() / ("tarvik_logview_" + std::to_string(::getpid()));
    fs::remove_all(Root_);
    fs::create_directories(Root_);
    Settings = ProgramSettings();
  }
  void cleanup() { fs::remove_all(Root_); }

  void ShowsTheLogWithItsCounts() {
    WriteLog(8);
    LogWindow v(Base());
    v.ShowLogFile(0);
    QVERIFY(v.isVisible());
    QVERIFY(v.windowTitle().contains("fclog0"));
    const QString text = v.LogText->ToPlainText();
    QVERIFY(text.contains("Left:  C\\data\\f0.txt"));
    QCOMPARE(Lines(v), 8 * 4);
    QCOMPARE(v.ShowAllButton->text(), QString("Total # of files: 10"));
    QCOMPARE(v.ShowErrorsButton->text(), QString("Errors: 2"));
    QVERIFY(v.ShowErrorsButton->isEnabled());
    QVERIFY(v.ShowErrorsButton->font().bold());
    QCOMPARE(v.ShowSkippedButton->text(), QString("Skipped files: 2"));
    QVERIFY(v.ShowSuccessfulButton->isEnabled());
    // The error lines keep their colour; the rest is in the normal colour.
    QCOMPARE(v.LogText->LineText(14), QString(" => COMPARE-RESULT:  ERROR:  NOT Equal"));
    QCOMPARE(FormatAt(v, 14, 25), std::make_pair(QColor(255, 0, 0), true));
    QCOMPARE(FormatAt(v, 14, 5), std::make_pair(QColor(), false));
    QVERIFY(v.LogText->LineFormats(2).isEmpty());
    // The free-text field has room for a path, at the window's start width
    // and at a narrow one.
    for (int width : {v.width(), 500}) {
      v.resize(width, v.height());
      QCoreApplication::processEvents();
      QVERIFY(v.SearchEdit->width() >=
              v.SearchEdit->fontMetrics().horizontalAdvance(QString(20, 'x')));
    }
  }

  // A run that logged no file (its log holds the counts alone, as a compare
  // without "write log" that met no error writes it) says so instead of
  // showing an empty text under its counts; its filters say the same.
  void ALogWithoutFileLinesSaysTheyWereNotLogged() {
    LogChannels logs(Base());
    constexpr int ch = LogChannels::FolderCompareLog;
    logs.OpenLog(ch, 6, 0, 0);
    logs.SetLogCounters(ch, 6, 3, 3);
    QCOMPARE(logs.SaveLog(ch), 0);
    LogWindow v(Base());
    v.ShowLogFile(0);
    QCOMPARE(v.ShowAllButton->text(), QString("Total # of files: 6"));
    QCOMPARE(v.ShowErrorsButton->text(), QString("Errors: 3"));
    const QString said = QString::fromLatin1(kFilesNotLogged).trimmed();
    QCOMPARE(v.LogText->ToPlainText().trimmed(), said);
    v.ShowErrorsButton->click();
    QCOMPARE(v.LogText->ToPlainText().trimmed(), said);
    QCOMPARE(v.ShowAllButton->text(), QString("Total # of files: 6"));
    // A log of files that holds their lines shows them, and a log that
    // counts no file stays empty.
    WriteLog(1);
    v.ShowLogFile(0);
    QVERIFY(v.LogText->ToPlainText().contains("f0.txt"));
    LogChannels empty(Base());
    empty.OpenLog(ch, 0, 0, 0);
    QCOMPARE(empty.SaveLog(ch), 0);
    v.ShowLogFile(0);
    QVERIFY(!v.LogText->ToPlainText().contains(said));
  }

  void FiltersByResultAndFreeText() {
    WriteLog(8);
    LogWindow v(Base());
    v.ShowLogFile(0);
    v.ShowErrorsButton->click();
    QCOMPARE(Lines(v), 2 * 4);
    QVERIFY(v.LogText->ToPlainText().contains("f3.txt"));
    QVERIFY(!v.LogText->ToPlainText().contains("f0.txt"));
    QCOMPARE(v.ShowAllButton->text(), QString("Total # of files: 10"));  // counts of the whole log
    // A typed path with single backslashes finds the logged one.
    v.SearchEdit->setText("C\\data\\f5");
    v.FreeTextFilterButton->click();
    QCOMPARE(v.FreeTextCountLabel->text(), QString("1 matches"));
    QVERIFY(v.LogText->ToPlainText().contains("f5.txt"));
    // Text of the fourth line only selects nothing.
    v.SearchEdit->setText("note");
    QTest::keyClick(v.SearchEdit, Qt::Key_Return);
    QCOMPARE(v.FreeTextCountLabel->text(), QString("0 matches"));
    QCOMPARE(v.LogText->ToPlainText(), QString());
    v.ShowAllButton->click();
    QCOMPARE(Lines(v), 8 * 4);
    QCOMPARE(v.FreeTextCountLabel->text(), QString());
    // Another log shown (the main window's menu): the last search's count goes.
    v.FreeTextFilterButton->click();
    QCOMPARE(v.FreeTextCountLabel->text(), QString("0 matches"));
    v.ShowLogFile(1);
    QCOMPARE(v.FreeTextCountLabel->text(), QString());
  }

  void MissingLog() {
    LogWindow v(Base());
    v.ShowLogFile(1);
    QVERIFY(v.LogText->ToPlainText().contains("' not found! <=="));
    QCOMPARE(v.windowTitle(), QString("  LogView "));
    QVERIFY(!v.ShowErrorsButton->isEnabled());
    QVERIFY(!v.ShowSkippedButton->isEnabled());
    QVERIFY(!v.ShowSuccessfulButton->isEnabled());
  }

  void CtrlCCopiesTheSelectionAsShown() {
    // A name with a backslash, a non-ASCII letter and a no-break space.
    LogChannels logs(Base());
    constexpr int ch = LogChannels::FolderCompareLog;
    logs.OpenLog(ch, 1, 1, 0);
    logs.AddLogLine(ch, "Left:  " + RtfEscape("C:\\d\xc3\xa4ta\xc2\xa0x\\a.txt"), false);
    logs.AddLogLine(ch, "Right: /r/a.txt", false);
    logs.AddLogLine(ch, " => COMPARE-RESULT:  OK!", false);
    logs.AddLogLine(ch, "", false);
    QCOMPARE(logs.SaveLog(ch), 0);
    LogWindow v(Base());
    v.ShowLogFile(0);
    LogTextView* pane = v.LogText;
    QApplication::clipboard()->clear();

    // Ctrl+A and Ctrl+C: every line, as shown, "\n" between them.
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("Left:  C:\\d\xc3\xa4ta\xc2\xa0x\\a.txt\nRight: /r/a.txt\n"
                               " => COMPARE-RESULT:  OK!\n"));

    // A stretch dragged with the mouse, from inside the first line to inside
    // the second.
    const auto at = [&](int line, int column) {
      const QString text = pane->LineText(line);
      const QFontMetrics fm(pane->font());
      return pane->LineOrigin(line) +
             QPoint(fm.horizontalAdvance(text.left(column)) + 1, pane->LineHeight() / 2);
    };
    QCOMPARE(pane->PosAt(at(0, 11)), (LogTextView::TextPosition{0, 11}));
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, at(0, 11));
    QTest::mouseMove(pane->viewport(), at(1, 5));
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, at(1, 5));
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("\xc3\xa4ta\xc2\xa0x\\a.txt\nRight"));
    // The main window's Copy command takes the same way.
    QApplication::clipboard()->clear();
    v.CopyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("\xc3\xa4ta\xc2\xa0x\\a.txt\nRight"));
    // Nothing selected: the clipboard keeps what it had.
    pane->Select({1, 2}, {1, 2});
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("\xc3\xa4ta\xc2\xa0x\\a.txt\nRight"));
  }

  // The main window's Copy command copies from the log viewer while it is
  // shown, and the panes' rows otherwise.
  void MainWindowCopyTakesTheVisibleViewer() {
    WriteLog(2);
    InitViewData();
    MainWindow main;
    FolderWindows windows(&main);
    windows.LogView = std::make_unique<LogWindow>(Base());
    windows.Attach(main);
    windows.LogView->ShowLogFile(0);
    windows.LogView->LogText->Select({1, 0}, {1, 5});
    QApplication::clipboard()->setText("before");

    windows.LogView->hide();
    main.CopySelectionToClipboard();  // no pane row selected: nothing to copy
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));

    windows.LogView->show();
    main.CopySelectionToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), windows.LogView->LogText->LineText(1).left(5));
    QVERIFY(!QApplication::clipboard()->text().isEmpty());
  }

  void LargeLogShowsEveryLineWithItsColours() {
    // More coloured runs than a document-based view was ever given colours for.
    constexpr int kGroups = 100000;
    WriteLog(kGroups);
    LogWindow v(Base());
    v.resize(600, 400);
    v.ShowLogFile(0);
    QCOMPARE(Lines(v), kGroups * 4);
    const int last = kGroups - 1;  // a group with an error (i % 4 == 3)
    QCOMPARE(v.LogText->LineText(0), QString("Left:  C\\data\\f0.txt"));
    QCOMPARE(v.LogText->LineText(last * 4 + 1), QString("Right: /r/f%1.txt").arg(last));
    QCOMPARE(v.LogText->LineText(last * 4 + 2), QString(" => COMPARE-RESULT:  ERROR:  NOT Equal"));
    QCOMPARE(v.LogText->LineText(last * 4 + 3), QString("note"));
    QCOMPARE(FormatAt(v, last * 4 + 2, 25), std::make_pair(QColor(255, 0, 0), true));
    QCOMPARE(FormatAt(v, last * 4 - 2, 25), std::make_pair(QColor(), false));  // an OK line

    // Drawn: the error line at the end shows red text, the OK line above it none.
    v.LogText->verticalScrollBar()->setValue(v.LogText->verticalScrollBar()->maximum());
    const QImage img = v.LogText->viewport()->grab().toImage();
    const auto redIn = [&](int line) {
      const QPoint o = v.LogText->LineOrigin(line);
      int n = 0;
      for (int y = o.y(); y < o.y() + v.LogText->LineHeight() && y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const QColor c = img.pixelColor(x, y);
          if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++n;
        }
      return n;
    };
    QVERIFY(redIn(last * 4 + 2) > 10);
    QCOMPARE(redIn(last * 4 - 2), 0);

    v.ShowErrorsButton->click();
    QCOMPARE(Lines(v), kGroups / 4 * 4);
    QCOMPARE(v.LogText->LineText(2), QString(" => COMPARE-RESULT:  ERROR:  NOT Equal"));
    QCOMPARE(FormatAt(v, Lines(v) - 2, 25), std::make_pair(QColor(255, 0, 0), true));
  }
};

QTEST_MAIN(TstLogWindow)
#include "tst_LogWindow.moc"
