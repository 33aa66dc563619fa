// The folder-compare dialog offscreen: a run on two temporary trees whose
// result the main window's folder view shows, a Cancel while waiting, a
// missing right folder (error in the dialog, then the question), and the
// live statistics driven tick by tick on a clock of the test's own.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "DeleteListLooks.h"
#include "FolderRunSettings.h"
#include "ScratchRoot.h"
#include "foldercompare/CompareStatistics.h"
#include "foldercompare/Sessions.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FileDeleteDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/gui/ColorSetEditor.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "tests/mainwindow_gui/WindowParts.h"

namespace fs = std::filesystem;

class TstFolderCompareDialog : public QObject, private ScratchRoot {
  Q_OBJECT

 private:
  // The dialog on logs of its own in the test's folder, beside a main window
  // unless withMain is false (then there is no folder view to show in).
  struct DialogRig {
    explicit DialogRig(const std::string& logBase, bool withMain = true,
                       MoreFiltersWindow* filters = nullptr)
        : Main(withMain ? std::make_unique<MainWindow>() : nullptr),
          Logs(logBase),
          Dlg(Main.get(), Logs, filters) {}
    std::unique_ptr<MainWindow> Main;
    LogChannels Logs;
    FolderCompareDialog Dlg;
  };
  std::string LogBase() const { return (Root_ / "log").string(); }

  // dlg.CompareFolders(interactive, -1) while look runs every ms
  // milliseconds in the dialog's event loop; look may stop its timer.
  static bool CompareWhilePolling(FolderCompareDialog& dlg, int interactive, int ms,
                                  const std::function<void(QTimer&)>& look) {
    QTimer poll;
    poll.setInterval(ms);
    QObject::connect(&poll, &QTimer::timeout, &dlg, [&] { look(poll); });
    poll.start();
    const bool ran = dlg.CompareFolders(interactive, -1);
    poll.stop();
    return ran;
  }

  // A step that never comes ends the dialog's session (each call cancels
  // one stage: the run, then the wait for Close) instead of hanging.
  static bool Overdue(const QElapsedTimer& clock, FolderCompareDialog& dlg) {
    if (!clock.hasExpired(10000)) return false;
    dlg.CancelClicked();
    return true;
  }

  // The dialog shows a run going on: its Pause button is up while it runs.
  static bool ShowsTheRun(const FolderCompareDialog& dlg) {
    return FolderCompareState == cfsRunning && dlg.PauseButton->isVisibleTo(&dlg);
  }

  // n ticks of the display timer, made by the test.
  static void Tick(FolderCompareDialog& dlg, int n = 1) {
    for (int i = 0; i < n; ++i) dlg.DisplayUpdateTick(&dlg.DisplayUpdateTimer);
  }

  // n equal pairs of files of size bytes in S/L and S/R, the dialog's
  // folders.
  void StatsTree(int n, int size) {
    for (int i = 0; i < n; ++i) {
      const std::string name = "f" + std::to_string(i);
      Write("S/L/" + name, std::string(static_cast<std::size_t>(size), char('a' + i % 26)));
      Write("S/R/" + name, std::string(static_cast<std::size_t>(size), char('a' + i % 26)));
      fs::last_write_time(Root_ / "S/R" / name, fs::last_write_time(Root_ / "S/L" / name));
    }
    fs::create_directories(Root_ / "S/L");
    fs::create_directories(Root_ / "S/R");
    Settings.LeftFolderHistory[0] = Dir("S/L");
    Settings.RightFolderHistory[0] = Dir("S/R");
  }

  // A duration as the statistics show it, below a minute.
  static QString Hms(std::int64_t seconds) {
    return QString(" 00h:00m:%1s").arg(seconds, 2, 10, QChar('0'));
  }

  // The names that the folder view shows on a side.
  std::set<std::string> RowNames(int side) {
    std::set<std::string> names;
    for (int row = 0; row < FolderRowCount; ++row) {
      std::string t = GetRowText(side, row);
      const std::size_t b = t.find_first_not_of(' ');
      if (b != std::string::npos) names.insert(t.substr(b));
    }
    return names;
  }

 private slots:
  void init() {
    MakeRoot("tarvik_cmpfolderdlg_");
    Write("L/same.txt", "one");
    Write("L/diff.txt", "left");
    Write("L/sub/only_left.txt", "x");
    Write("R/same.txt", "one");
    Write("R/diff.txt", "rite");
    Write("R/only_right.txt", "y");
    ResetFolderRunSettings(Dir("L"), Dir("R"));
    Settings.FolderWriteLog = true;
  }
  void cleanup() {
    InitViewData();
    RemoveRoot();
  }

  void RunShowsTheResultInTheFolderView() {
    MoreFiltersWindow filters(Settings);
    DialogRig rig(LogBase(), true, &filters);
    FolderCompareDialog& dlg = rig.Dlg;
    MainWindow& main = *rig.Main;
    main.show();
    // Not interactive: Start is pressed once the pre-scan is there, and the
    // dialog does not wait for Close.
    QVERIFY(dlg.CompareFolders(0, -1));
    QCOMPARE(int(FolderCompareState), int(cfsIdle));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(main.GetDisplayMode(), DisplayMode::Folder);
    QVERIFY(FolderView);
    const FolderCompareCounters& c = dlg.Run()->Counters();
    QCOMPARE(c.FilesL, 3);
    QVERIFY(c.Diffs >= 2);  // diff.txt, only_left.txt, only_right.txt
    QCOMPARE(main.Session().DiffCount, dlg.DiffCount);
    QCOMPARE(dlg.OkButton->text(), QString("Close"));
    // The first difference turned its count red.
    QCOMPARE(dlg.DiffCountLabel->text(), QString::number(c.Diffs));
    QVERIFY(dlg.DiffCountLabel->styleSheet().contains("red"));
    QVERIFY(dlg.DiffTitle->styleSheet().contains("red"));
    const std::set<std::string> left = RowNames(1);
    const std::set<std::string> right = RowNames(2);
    for (const char* name : {"same.txt", "diff.txt", "only_left.txt"})
      QVERIFY2(std::any_of(left.begin(), left.end(),
                           [&](const std::string& s) { return s.find(name) != std::string::npos; }),
               name);
    QVERIFY(std::any_of(right.begin(), right.end(), [](const std::string& s) {
      return s.find("only_right.txt") != std::string::npos;
    }));
    // The compare log was written and the history holds the pair.
    QVERIFY(fs::exists(Root_ / "log0"));
    QCOMPARE(Settings.LeftFolderHistory[0], Dir("L"));
    QVERIFY(!Settings.SessionDataHistory[0].empty());

    // The delete command of the folder view goes through the delete list:
    // the one selected file goes, its row turns deleted.
    int row = -1;
    for (int r = 0; r < FolderRowCount && row < 0; ++r)
      if (GetRowText(1, r).find("diff.txt") != std::string::npos) row = r;
    QVERIFY(row >= 0);
    main.GotoLineNumber(1, row + 1);
    SetRowSelected(1, row, true);
    FolderWindows windows(&main);
    windows.Logs.SetLogFileBase(LogBase());
    windows.Attach(main);
    DeleteListDialog& del = *windows.DeleteListWindow;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &del, [&del] {
      if (AsksToDelete(del)) del.AnswerYesButton->click();
      if (ShowsDeleteSummary(del)) del.AnswerNoButton->click();
    });
    poll.start();
    main.DeleteFilesOrClosePair();
    poll.stop();
    QCOMPARE(del.Items().size(), std::size_t(1));
    QVERIFY(!fs::exists(Root_ / "L/diff.txt"));
    QVERIFY(fs::exists(Root_ / "L/same.txt"));
    QVERIFY(fs::exists(Root_ / "R/diff.txt"));
    QCOMPARE(int(Entries[1][RowToEntry(row)]->Status), int(esDeleted));
  }

  void CopyToGoesThroughTheAdvancedCopy() {
    Settings.FolderTreeView = true;
    Settings.CopyAutoClose = true;
    Settings.CopyOverwrite = true;  // no replace question for diff.txt
    Settings.CopyBufferCount = 100;
    Settings.CopyBufferSizeIndex = 0;
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    windows.Logs.SetLogFileBase((Root_ / "log").string());
    windows.Attach(main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    const int diff = FolderRowOf(1, "diff.txt");
    const int same = FolderRowOf(1, "same.txt");
    const int sub = FolderRowOf(1, "sub/");
    const int onlyRight = FolderRowOf(2, "only_right.txt");
    QVERIFY(diff >= 0 && same >= 0 && sub >= 0 && onlyRight >= 0);
    QCOMPARE(int(GetRowFolderState(sub)), int(fsCollapsed));
    // The left side: a differing file, a collapsed folder (its file is
    // missing on the right), a file missing on the left and a renamed one.
    main.GotoLineNumber(1, diff + 1);  // the left side's row: its tools follow
    QAction* copyTo = Part<QAction>(main, "CopyToTool");
    QVERIFY(copyTo->isEnabled());
    for (int row : {diff, same, sub, onlyRight}) SetRowSelected(1, row, true);
    SetEntryMark(RowToEntry(same), 4);
    const int diffsBefore = main.Session().DiffCount;
    std::vector<std::string> sources, targets;
    std::int64_t toCopy = -1, present = -1;
    QPoint shownAt;
    QTimer::singleShot(50, &main, [&] {
      CopyDialog& copy = *windows.Copy;
      for (const CopyEntry& it : copy.Run().Items()) {
        sources.push_back(it.SourcePath);
        targets.push_back(it.TargetPath);
      }
      toCopy = copy.Run().TotalToCopy;
      present = copy.Run().PresentBytes;
      shownAt = copy.pos();
      copy.OkButton->click();
    });
    copyTo->trigger();
    // In row order: the folder's file comes first.
    QCOMPARE(sources, (std::vector<std::string>{Dir("L/sub/only_left.txt"), Dir("L/diff.txt")}));
    QCOMPARE(targets, (std::vector<std::string>{Dir("R/sub/only_left.txt"), Dir("R/diff.txt")}));
    QCOMPARE(toCopy, std::int64_t(1 + 4));
    QCOMPARE(present, std::int64_t(4));  // R/diff.txt is replaced
    QCOMPARE(shownAt, main.pos() + QPoint(40, 80));
    QVERIFY(!windows.Copy->isVisible());
    QCOMPARE(Read("R/diff.txt"), std::string("left"));
    QCOMPARE(Read("R/sub/only_left.txt"), std::string("x"));
    QVERIFY(!fs::exists(Root_ / "L/only_right.txt"));
    // The copied rows now match their source and count no more; the folder
    // expanded for the copy is there on the right too.
    for (const char* name : {"diff.txt", "only_left.txt"}) {
      const int row = FolderRowOf(1, name);
      QVERIFY2(row >= 0, name);
      QVERIFY2(!RowHasDifference(row), name);
      QCOMPARE(int(GetRowStatus(2, row)), int(esOK));
      QCOMPARE(GetRowSize(2, row), GetRowSize(1, row));
    }
    QCOMPARE(int(GetRowStatus(2, FolderRowOf(1, "sub/"))), int(esFolder));
    QCOMPARE(main.Session().DiffCount, diffsBefore - 2);
    // What was not copied is no longer selected.
    QVERIFY(!IsRowSelected(1, FolderRowOf(1, "same.txt")));
    QVERIFY(!IsRowSelected(1, FolderRowOf(2, "only_right.txt")));
  }

  void CancelWhileWaitingComparesNothing() {
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    QTimer::singleShot(300, &dlg, [&dlg] { dlg.CancelButton->click(); });
    QVERIFY(!dlg.CompareFolders(1, -1));
    QCOMPARE(int(FolderCompareState), int(cfsIdle));
    QCOMPARE(FolderRowCount, 0);
    QVERIFY(!fs::exists(Root_ / "log0"));
  }

  void CancelIsBackForTheNextSession() {
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    QVERIFY(dlg.CompareFolders(0, -1));
    QVERIFY(dlg.CancelButton->isHidden());  // Close stood in its place
    bool shown = false;
    QTimer::singleShot(300, &dlg, [&] {
      shown = !dlg.CancelButton->isHidden();
      dlg.CancelButton->click();
    });
    QVERIFY(!dlg.CompareFolders(1, -1));
    QVERIFY(shown);
  }

  // Start before the pre-scan's end: the run waits, and the pre-scan count
  // says it is still growing until the wait is over.
  void StartDuringThePreScanShowsTheNotice() {
    DialogRig rig(LogBase(), false);
    FolderCompareDialog& dlg = rig.Dlg;
    QVERIFY(dlg.CompareFolders(0, -1));  // a run to wait in
    FolderCompareState = cfsRunning;
    dlg.show();  // as during a run
    std::atomic<bool> running{true};
    QString text, style;
    QTimer::singleShot(100, &dlg, [&] {
      text = dlg.ScanFileLabel->text();
      style = dlg.ScanFileLabel->styleSheet();
      // What the pre-scan's thread does at its end.
      running = false;
      running.notify_all();
      dlg.PreScanEnded();
    });
    dlg.WaitWhileRunning(running);
    FolderCompareState = cfsIdle;
    QCOMPARE(text, QString("3 Files (pre-scan still running!)"));
    QVERIFY2(style.contains("#e82900"), qPrintable(style));
    QCOMPARE(dlg.ScanFileLabel->styleSheet(), QString());
  }

  // Start stands for the inputs of the current mode as the pre-scan found
  // them: disabled while an error stands (from the opening on, and at once
  // after a tick of the list box), enabled again as soon as a pre-scan finds
  // none (after the untick, without a key typed); a Start that comes another
  // way past an empty left folder is refused without a question.
  void StartIsEnabledExactlyWhenTheInputsHold() {
    Settings.LeftFolderHistory = {};
    Settings.RightFolderHistory = {};
    Settings.PairListHistory = {};
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    int asked = 0;
    dlg.AskYesNo = [&asked](const std::string&) {
      ++asked;
      return true;
    };
    struct Seen {
      bool enabled;
      std::string message;
    };
    std::map<std::string, Seen> seen;
    auto look = [&](const char* when) {
      seen[when] = {dlg.OkButton->isEnabled(), dlg.MessageText()};
    };
    int phase = 0;
    std::uint8_t afterStart = cfsIdle;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
      if (Overdue(clock, dlg)) return;
      if (FolderCompareState != cfsWaiting || !dlg.isVisible()) return;
      const bool scanned = !dlg.PreScanDelayTimer.isActive() && dlg.Run()->PreScanFlags().Done;
      if (phase == 0) {
        look("opened empty");
        QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
        dlg.OkClicked();  // a Start that comes another way
        afterStart = FolderCompareState;
        look("after start");
        dlg.LeftFolderCombo->setEditText(QString::fromStdString(Dir("L")));
        dlg.RightFolderCombo->setEditText(QString::fromStdString(Dir("R")));
        phase = 1;
      } else if (phase == 1 && scanned) {
        look("pair typed");
        // On its box, where a user clicks (the row may be wider than its text).
        const QPoint box(6, dlg.UsePairListCheck->height() / 2);
        QTest::mouseClick(dlg.UsePairListCheck, Qt::LeftButton, {}, box);
        look("list ticked");
        QTest::mouseClick(dlg.UsePairListCheck, Qt::LeftButton, {}, box);
        look("list unticked");
        phase = 2;
      } else if (phase == 2 && scanned) {
        look("pre-scan after untick");
        poll.stop();
        dlg.CancelButton->click();
      }
    }));
    QCOMPARE(int(afterStart), int(cfsWaiting));
    QCOMPARE(asked, 0);
    const std::vector<std::pair<std::string, Seen>> expect = {
        {"opened empty", {false, "Missing path for FolderL!"}},
        {"after start", {false, "Missing path for FolderL!"}},
        {"pair typed", {true, ""}},
        {"list ticked", {false, "Missing FPL name!"}},
        {"list unticked", {true, ""}},
        {"pre-scan after untick", {true, ""}},
    };
    for (const auto& [when, want] : expect) {
      QVERIFY2(seen.count(when), when.c_str());
      QVERIFY2(seen[when].enabled == want.enabled, when.c_str());
      QVERIFY2(seen[when].message == want.message, (when + ": " + seen[when].message).c_str());
    }
  }

  // The main window's caption names what is compared while the run goes.
  void MainCaptionDuringTheRun() {
    Write("list.fpl", Dir("L") + "/*  " + Dir("R") + "  +s\n");
    for (bool list : {false, true}) {
      Settings.FolderUsePairList = list;
      Settings.PairListHistory[0] = Dir("list.fpl");
      Settings.SessionDataHistory[0].clear();  // the first run's session would decide
      DialogRig rig(LogBase());
      FolderCompareDialog& dlg = rig.Dlg;
      MainWindow& main = *rig.Main;
      dlg.PumpEveryMs = 0;  // the test looks during the short run
      QVERIFY(dlg.UsePairListCheck->isChecked() == list);
      QString caption;
      QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
        if (FolderCompareState == cfsRunning) caption = main.windowTitle();  // the last one seen
      }));
      QCOMPARE(dlg.Run()->Counters().FilesL, 3);
      QCOMPARE(caption, list ? QString::fromStdString(
                                   "  Velloran  (Folder Pair List: " + Dir("list.fpl") + ") ")
                             : QString("  Velloran  "));
    }
  }

  // The list read for the pre-scan names itself in the main window's title;
  // switching to a single pair takes the name out again.
  void ListNameLeavesTheTitleWithASinglePair() {
    Write("list.fpl", Dir("L") + "/*  " + Dir("R") + "  +s\n");
    Settings.FolderUsePairList = true;
    Settings.PairListHistory[0] = Dir("list.fpl");
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    MainWindow& main = *rig.Main;
    QString withList, single;
    QVERIFY(!CompareWhilePolling(dlg, 1, 0, [&](QTimer& poll) {
      if (FolderCompareState != cfsWaiting || !main.windowTitle().contains("(Folder Pair List: "))
        return;
      poll.stop();
      withList = main.windowTitle();
      dlg.UsePairListCheck->click();
      single = main.windowTitle();
      dlg.CancelButton->click();
    }));
    QVERIFY2(withList.contains(Dir("list.fpl").c_str()), qPrintable(withList));
    QVERIFY(!dlg.UsePairListCheck->isChecked());
    QVERIFY2(!single.contains("Folder Pair List"), qPrintable(single));
    QVERIFY(!main.windowTitle().contains("Folder Pair List"));
  }

  // While waiting for Start: the right folder is checked, and the pre-scan
  // time reads as hours, minutes and seconds.
  void WaitingForStartChecksTheRightFolder() {
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    std::string atOnce, afterRestart;
    QString preScanTime;
    bool okEnabled = true;
    QTimer::singleShot(300, &dlg, [&] {
      preScanTime = dlg.PreScanTimeLabel->text();
      dlg.RightFolderCombo->setEditText("");
      atOnce = dlg.MessageText();
      QTimer::singleShot(900, &dlg, [&] {
        afterRestart = dlg.MessageText();
        okEnabled = dlg.OkButton->isEnabled();
        dlg.CancelButton->click();
      });
    });
    QVERIFY(!dlg.CompareFolders(1, -1));
    QCOMPARE(preScanTime, QString("PreScan:  00h:00m:00s"));
    QCOMPARE(atOnce, std::string("Missing path for FolderR!"));
    QCOMPARE(afterRestart, std::string("Missing path for FolderR!"));
    QVERIFY(!okEnabled);
  }

  // A list's errors and warnings stand in the message area; a list name
  // typed in brings its parameters back.
  void FolderPairListMessagesAndParams() {
    Settings.FolderUsePairList = true;
    Settings.PairListHistory = {Dir("bad.fpl"), Dir("warn.fpl")};
    Settings.PairListParamHistory = {"%1=*", "%1=*.txt"};
    Write("bad.fpl", Dir("L") + "/*  " + Dir("R") + "\nrelative/*  " + Dir("R") + "\n");
    Write("warn.fpl", "%1=*.bak\n" + Dir("L") + "/%1  " + Dir("R") + "\n");
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    QCOMPARE(dlg.PairListText->toPlainText(), QString("%1=*"));
    QString errTitle, warnTitle, warnParams, unknownParams;
    std::string err, warn;
    QTimer::singleShot(300, &dlg, [&] {
      err = dlg.MessageText();
      errTitle = dlg.ErrorTitle->text();
      dlg.PairListCombo->setEditText(Dir("warn.fpl").c_str());
      warnParams = dlg.PairListText->toPlainText();
      QTimer::singleShot(900, &dlg, [&] {
        warn = dlg.MessageText();
        warnTitle = dlg.ErrorTitle->text();
        dlg.PairListCombo->setEditText(Dir("other.fpl").c_str());
        unknownParams = dlg.PairListText->toPlainText();
        dlg.CancelButton->click();
      });
    });
    QVERIFY(!dlg.CompareFolders(1, -1));
    QVERIFY2(err.find("Invalid path definition in FileSet line 2:") == 0, err.c_str());
    QCOMPARE(errTitle, QString("Error:"));
    QCOMPARE(warnParams, QString("%1=*.txt"));
    QVERIFY2(warn.find("A variable defined in the FPL is overwritten by a Params variable:") == 0,
             warn.c_str());
    QCOMPARE(warnTitle, QString("Warning:"));
    QCOMPARE(unknownParams, QString());
  }

  // A list with a 10 MB line: the message area says the line is too long
  // and shows it cut; the dialog keeps its width; no message of megabytes
  // is kept or laid out.
  void ATooLongListLineIsToldCut() {
    Settings.FolderUsePairList = true;
    Settings.PairListHistory = {Dir("long.fpl")};
    Write("long.fpl", std::string(10 << 20, 'a') + "\n");
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    int widthBefore = -1, widthAfter = -1;
    std::string message;
    QString shown;
    QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
      if (widthBefore < 0) widthBefore = dlg.width();
      if (!dlg.ErrorShown) return;
      poll.stop();
      message = dlg.MessageText();
      shown = dlg.ErrorTextLabel->text();
      QApplication::processEvents();  // the layout takes the message in
      widthAfter = dlg.width();
      dlg.CancelButton->click();
    }));
    QCOMPARE(message, "FPL line 1 is too long: " + std::string(80, 'a') +
                          " ...\n(max. 1048576 characters per line are possible)");
    QCOMPARE(shown, QString::fromStdString(message));
    QCOMPARE(widthAfter, widthBefore);
  }

  // Any message line too long for the message area is shown cut, and the
  // area does not widen the dialog.
  void LongMessageLinesAreShownCut() {
    const QString shown = FolderCompareDialog::ShownMessage(
        "Undefined variable (%1) found in FPL line 3:\r" + std::string(5000, 'x'));
    QCOMPARE(shown, "Undefined variable (%1) found in FPL line 3:\n" + QString(300, 'x') + " ...");
    DialogRig rig(LogBase());
    QCOMPARE(rig.Dlg.ErrorTextLabel->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
  }

  // The docked filter window stays on top of the active dialog only, comes
  // back on top with the program, and slides back when the run starts.
  void FilterWindowFollowsTheDialog() {
    MoreFiltersWindow filters(Settings);
    DialogRig rig(LogBase(), true, &filters);
    FolderCompareDialog& dlg = rig.Dlg;
    auto onTop = [&filters] { return bool(filters.windowFlags() & Qt::WindowStaysOnTopHint); };
    std::vector<bool> seen;
    bool shownAtStart = false, shownInRun = true;
    QVERIFY(CompareWhilePolling(dlg, 1, 20, [&](QTimer&) {
      if (FolderCompareState == cfsWaiting && seen.empty()) {
        dlg.MoreFiltersButton->click();
        shownAtStart = filters.isVisible();
        dlg.FormActivate(&dlg);
        seen.push_back(onTop());  // active dialog: on top
        dlg.FormDeactivate(&dlg);
        seen.push_back(onTop());  // another window of ours: normal
        dlg.FormActivate(&dlg);
        dlg.FormDeactivate(nullptr);
        seen.push_back(onTop());  // another program: normal
        dlg.FormActivate(nullptr);
        seen.push_back(onTop());  // back: as it was
      } else if (FolderCompareState == cfsWaiting && dlg.OkButton->isEnabled()) {
        // A filter change holds Start back until its pre-scan restarts.
        dlg.OkButton->click();
      } else if (FolderCompareState == cfsCancel) {
        shownInRun = filters.isVisible();
        dlg.OkButton->click();  // Close
      }
    }));
    QVERIFY(shownAtStart);
    QCOMPARE(seen, (std::vector<bool>{true, false, false, true}));
    QVERIFY(!shownInRun);
    QCOMPARE(dlg.MoreFiltersButton->text(), QString(" More \nFilters"));
  }

  // A size filter typed into the filter window while the dialog waits for
  // Start keeps out the small files found only on the right as it keeps out
  // the small left ones: they are neither shown nor counted.
  void SizeFilterKeepsOutSmallRightOnlyFiles() {
    Write("R/tiny.txt", "123456");
    Write("R/new/tiny.txt", "123456");
    Write("R/big.txt", "12345678901234567890");
    Write("R/new/big.txt", "12345678901234567890");
    Settings.FolderIncludeSubfolders = true;
    MoreFiltersWindow filters(Settings);
    DialogRig rig(LogBase(), true, &filters);
    FolderCompareDialog& dlg = rig.Dlg;
    bool typed = false;
    QVERIFY(CompareWhilePolling(dlg, 1, 20, [&](QTimer&) {
      if (FolderCompareState == cfsWaiting && !typed) {
        typed = true;
        dlg.MoreFiltersButton->click();
        filters.ExcludeSmallerCheck->click();
        filters.SmallerSizeEdit->selectAll();
        QTest::keyClicks(filters.SmallerSizeEdit, "10");
      } else if (FolderCompareState == cfsWaiting && dlg.OkButton->isEnabled()) {
        dlg.OkButton->click();  // Start, once the pre-scan ran with the filter
      } else if (FolderCompareState == cfsCancel) {
        dlg.OkButton->click();  // Close
      }
    }));
    QVERIFY(typed);
    QVERIFY(Settings.FilterSmallerOn);
    QCOMPARE(Settings.FilterSmallerSize, 10);
    const std::set<std::string> right = RowNames(2);
    auto shown = [&right](const std::string& tail) {
      return std::any_of(right.begin(), right.end(), [&tail](const std::string& s) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
      });
    };
    QVERIFY(shown(" big.txt"));
    QVERIFY(shown("new/big.txt"));
    QVERIFY(!shown(" tiny.txt"));
    QVERIFY(!shown("new/tiny.txt"));
    // Every left file is under 10 bytes: only the two large right files count.
    const FolderCompareCounters& c = dlg.Run()->Counters();
    QCOMPARE(c.FilesL, 0);
    QCOMPARE(c.RightOnly, 2);
    QCOMPARE(c.Diffs, 2);
  }

  // The dialog's activation changes the docked filter window's style in
  // place: the window is never hidden and shown again, nor made anew. (A
  // window manager gives a newly shown window the focus: the dialog then
  // lost it, changed the style back, and so on without end.)
  void FilterWindowChangesItsStyleInPlace() {
    MoreFiltersWindow filters(Settings);
    DialogRig rig(LogBase(), true, &filters);
    FolderCompareDialog& dlg = rig.Dlg;
    struct ShowsAndHides : QObject {
      int Count = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) ++Count;
        return false;
      }
    } seen;
    std::vector<bool> onTop;
    bool sameWindow = true, looked = false;
    QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
      if (FolderCompareState != cfsWaiting || looked) return;
      poll.stop();
      looked = true;
      dlg.MoreFiltersButton->click();
      QCoreApplication::processEvents();
      const WId native = filters.winId();
      filters.installEventFilter(&seen);
      for (int i = 0; i < 3; ++i) {
        dlg.FormActivate(&dlg);
        onTop.push_back(bool(filters.windowFlags() & Qt::WindowStaysOnTopHint));
        dlg.FormDeactivate(&dlg);
        onTop.push_back(bool(filters.windowFlags() & Qt::WindowStaysOnTopHint));
        QCoreApplication::processEvents();
      }
      filters.removeEventFilter(&seen);
      sameWindow = filters.winId() == native && filters.isVisible();
      dlg.CancelButton->click();
    }));
    QVERIFY(looked);
    QCOMPARE(onTop, (std::vector<bool>{true, false, true, false, true, false}));
    QCOMPARE(seen.Count, 0);
    QVERIFY(sameWindow);
  }

  // The filter window has one size at every opening from the dialog,
  // whatever its boxes and labels show and however often the dialog's
  // activation changed the window's style.
  void FilterWindowKeepsItsSizeAtEveryOpening() {
    MoreFiltersWindow filters(Settings);
    DialogRig rig(LogBase(), true, &filters);
    FolderCompareDialog& dlg = rig.Dlg;
    std::vector<QSize> sizes;
    bool done = false;
    auto open = [&] {
      dlg.MoreFiltersButton->click();
      QCoreApplication::processEvents();
      sizes.push_back(filters.frameGeometry().size());
    };
    auto close = [&] {
      dlg.MoreFiltersButton->click();
      QCoreApplication::processEvents();
    };
    QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
      if (FolderCompareState != cfsWaiting || done) return;
      poll.stop();
      done = true;
      dlg.FormActivate(&dlg);
      open();
      // The largest numbers, their byte counts, the dated day labels.
      filters.ExcludeSmallerCheck->click();
      filters.ExcludeLargerCheck->click();
      filters.LargerSizeEdit->selectAll();
      QTest::keyClicks(filters.LargerSizeEdit, "2147483647");
      filters.LargerUnitsCombo->setCurrentIndex(4);
      filters.SmallerSizeEdit->selectAll();
      QTest::keyClicks(filters.SmallerSizeEdit, "100000");
      filters.ExcludeOlderCheck->click();
      filters.ExcludeNewerCheck->click();
      QCoreApplication::processEvents();
      sizes.push_back(filters.frameGeometry().size());
      dlg.FormDeactivate(&dlg);
      dlg.FormActivate(&dlg);
      close();
      open();
      // Dates and times instead of day counts.
      filters.UseDaysAgoCheck->click();
      QCoreApplication::processEvents();
      sizes.push_back(filters.frameGeometry().size());
      close();
      dlg.FormDeactivate(nullptr);
      dlg.FormActivate(nullptr);
      open();
      dlg.CancelButton->click();  // Cancel: no run
    }));
    QCOMPARE(sizes.size(), std::size_t{5});
    for (const QSize& size : sizes) QCOMPARE(size, sizes[0]);
    QCOMPARE(Settings.FilterLargerSize, 2147483647);
  }

  void PerformanceGraphFollowsTheDialog() {
    // Enough files that the run pumps events many times.
    for (int i = 0; i < 40; ++i) {
      const std::string name = "many/f" + std::to_string(i);
      Write("L/" + name, std::string(20000, char('a' + i % 26)));
      Write("R/" + name, std::string(20000, char('a' + i % 26)));
    }
    Settings.FolderShowGraph = false;
    Settings.GraphSmoothing = 3;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.PumpEveryMs = 0;  // the test looks during the short run
    QVERIFY(!dlg.PerformanceGraphCheck->isChecked());
    int phase = 0;
    int before = -1, after = -1;
    float lastAverage = -1, expectedAverage = -2;
    QVERIFY(CompareWhilePolling(dlg, 1, 0, [&](QTimer&) {
      PerformanceGraph* g = dlg.Graph();
      if (phase == 0 && FolderCompareState == cfsWaiting && g) {
        phase = 1;
        // Made anew while waiting: empty, beside the dialog, hidden until asked for.
        QCOMPARE(g->windowTitle(), QString("Compare performance graph"));
        QVERIFY(g->Series(0).Used && g->Series(1).Used && !g->Series(2).Used);
        QCOMPARE(g->Series(0).Count, 0);
        // Beside the dialog where the screen has room, on the screen anyway.
        const QRect area = dlg.screen()->availableGeometry();
        if (dlg.frameGeometry().right() + 10 + g->frameGeometry().width() < area.right())
          QVERIFY(g->x() > dlg.frameGeometry().right());
        QVERIFY(area.contains(g->frameGeometry()));
        QVERIFY(!g->isVisible());
        dlg.PerformanceGraphCheck->click();
        QVERIFY(Settings.FolderShowGraph);
        QVERIFY(g->isVisible());
        // Without content compare there is nothing to show.
        dlg.ContentLevelSlider->setValue(0);
        QVERIFY(!g->isVisible());
        QVERIFY(!dlg.PerformanceGraphCheck->isEnabled());
        dlg.ContentLevelSlider->setValue(8);
        QVERIFY(g->isVisible());
        dlg.OkButton->click();
      } else if (phase == 1 && ShowsTheRun(dlg) && dlg.DisplayUpdateTimer.isActive() && g) {
        // Every running tick adds one sample to each series.
        phase = 2;
        before = g->Series(0).Count;
        Tick(dlg, 2);
        after = g->Series(1).Count;
        QCOMPARE(g->Series(0).Count, before + 2);
      } else if (phase == 2 && FolderCompareState == cfsCancel && g) {
        // The run is over and the dialog waits for Close: the graph stays,
        // its last average is the run's.
        phase = 3;
        QVERIFY(g->isVisible());
        const GraphSeries& avg = g->Series(1);
        QVERIFY(avg.Count >= after + 1);  // the last update of the run samples too
        lastAverage = avg.Samples.back().Value;
        const FolderCompareRun* run = dlg.Run();
        expectedAverage = static_cast<float>(run->Counters().BytesCompared * 1000.0 /
                                             SizeUnitDivisor(2) / run->CompareTimeMs());
        g->SmoothingSlider->setValue(1);
        dlg.OkButton->click();  // Close
      }
    }));
    QCOMPARE(phase, 3);
    QVERIFY(before >= 0);
    QVERIFY(lastAverage > 0);
    QCOMPARE(lastAverage, expectedAverage);
    // Closed with the dialog, its own options kept; the session keeps the box.
    QVERIFY(dlg.Graph() == nullptr);
    QCOMPARE(Settings.GraphSmoothing, 1);
    QVERIFY(ParseSessionData(Settings.SessionDataHistory[0]).PerfGraph);

    // The next dialog session starts a new, empty graph; Cancel closes it.
    int samples = -1;
    bool shown = false;
    QTimer::singleShot(300, &dlg, [&] {
      if (dlg.Graph()) {
        samples = dlg.Graph()->Series(0).Count + dlg.Graph()->Series(1).Count;
        shown = dlg.Graph()->isVisible();
      }
      dlg.CancelButton->click();
    });
    QVERIFY(!dlg.CompareFolders(1, -1));
    QCOMPARE(samples, 0);
    QVERIFY(shown);
    QVERIFY(dlg.Graph() == nullptr);
  }

  void RunningDisplayTimesSpeedsAndPause() {
    SetBinaryUnits(false);
    StatsTree(10, 1000);  // 20000 bytes to compare, progress total 20001
    Settings.FolderWriteLog = false;
    std::int64_t now = 0;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.PumpEveryMs = 0;  // the test looks between every two files
    dlg.Ticks = [&now] { return now; };
    int phase = 0;
    std::int64_t k = 0;  // files compared when the ticks were driven
    std::map<std::string, QString> seen;
    bool timerDuringPause = true;
    QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
      const FolderCompareRun* run = dlg.Run();
      if (phase == 0 && ShowsTheRun(dlg)) {
        // From here the test makes every tick.
        dlg.DisplayUpdateTimer.stop();
        seen["e0"] = dlg.ElapsedLabel->text();  // the run's clock still at 0
        phase = 1;
      } else if (phase == 1) {
        const FolderCompareCounters& c = run->Counters();
        if (c.FilesL < 2 || c.BytesCompared != 2000 * c.FilesL) return;  // between files only
        k = c.FilesL;
        now = 1000 * k;  // one second per file
        Tick(dlg, 2);    // one slow update
        for (auto [key, label] : {std::pair{"files", dlg.LeftFileCountLabel},
                                  {"filesR", dlg.RightFileCountLabel},
                                  {"folders", dlg.LeftFolderCountLabel},
                                  {"diffs", dlg.DiffCountLabel},
                                  {"e", dlg.ElapsedLabel},
                                  {"r1", dlg.RemainingLabel},
                                  {"t1", dlg.TotalLabel},
                                  {"bps", dlg.BytesPerSecondLabel},
                                  {"fps", dlg.FilesPerSecondLabel},
                                  {"bytes", dlg.TotalBytesLabel},
                                  {"title", dlg.TotalBytesTitle},
                                  {"percent", dlg.PercentLabel},
                                  {"folder1", dlg.LeftFolderLabel},
                                  {"folder2", dlg.RightFolderLabel},
                                  {"name", dlg.FileNameLabel}})
          seen[key] = label->text();
        Tick(dlg, 6);  // four slow updates: not enough estimates yet
        seen["r4"] = dlg.RemainingLabel->text();
        Tick(dlg, 2);  // the fifth
        seen["r5"] = dlg.RemainingLabel->text();
        seen["t5"] = dlg.TotalLabel->text();
        phase = 2;
        dlg.PauseButton->click();
      } else if (phase == 2 && dlg.TotalProgressBar->property("paused").toBool()) {
        // The run holds still: a minute passes that is no compare time.
        timerDuringPause = dlg.DisplayUpdateTimer.isActive();
        seen["pausedTitle"] = dlg.windowTitle();
        now += 60000;
        phase = 3;
        dlg.PauseButton->click();
      }
    }));
    QCOMPARE(phase, 3);
    QVERIFY2(k >= 2 && k <= 9, std::to_string(k).c_str());
    // Start came at once after the pre-scan: its figures stand all the same.
    QCOMPARE(dlg.PreScanFileCountLabel->text(), QString("10"));
    const QString kText = QString::number(k);
    QCOMPARE(seen["files"], kText);
    QCOMPARE(seen["filesR"], kText);
    QCOMPARE(seen["folders"], QString("1"));
    QCOMPARE(seen["diffs"], QString("0"));
    QCOMPARE(seen["e"], Hms(k));
    QCOMPARE(seen["fps"], QString("1 Files/sec"));
    QCOMPARE(seen["bps"], QString::fromStdString(SizeToStr(2000)) + "/sec");
    QCOMPARE(seen["bytes"], QString::fromStdString(SizeToStr(2000 * k)));
    QCOMPARE(seen["title"], QString("Currently compared:"));
    QCOMPARE(seen["percent"], QString("%1%").arg(2000 * k * 100 / 20001));
    QVERIFY2(seen["folder1"].endsWith("/L"), qPrintable(seen["folder1"]));
    QVERIFY2(seen["folder2"].endsWith("/R"), qPrintable(seen["folder2"]));
    QVERIFY(seen["name"].startsWith("f"));
    // Remaining and total time wait for five estimates; each projects the
    // share done (2000 k of 20001) onto k seconds: 10 s in all.
    QCOMPARE(seen["r1"], QString());
    QCOMPARE(seen["t1"], QString());
    QCOMPARE(seen["r4"], QString());
    QCOMPARE(seen["t5"], Hms(10));
    QCOMPARE(seen["r5"], Hms(10 - k));
    // Paused: the timer and the bars held, the caption says so.
    QVERIFY(!timerDuringPause);
    QVERIFY(seen["pausedTitle"].endsWith(" : Paused "));
    // The end: exact times without the pause, the totals of the run.
    QCOMPARE(seen["e0"], Hms(0));  // the same format as at the end
    QCOMPARE(dlg.ElapsedLabel->text(), Hms(k));
    QCOMPARE(dlg.TotalLabel->text(), Hms(k));
    QCOMPARE(dlg.RemainingLabel->text(), Hms(0));
    QCOMPARE(dlg.LeftFileCountLabel->text(), QString("10"));
    QCOMPARE(dlg.FilesPerSecondLabel->text(), QString("%1 Files/sec").arg(10 / k));
    QCOMPARE(dlg.TotalBytesTitle->text(), QString("Total compared:"));
    QCOMPARE(dlg.TotalBytesLabel->text(), QString::fromStdString(SizeToStr(20000)));
    QCOMPARE(dlg.PercentLabel->text(), QString("100%"));
    QCOMPARE(dlg.TotalProgressBar->value(), 100);
    QVERIFY(!dlg.TotalProgressBar->property("paused").toBool());
    QCOMPARE(dlg.windowTitle(), QString(" Compare Folders completed "));
    QCOMPARE(dlg.FileNameLabel->text(), QString());
    QVERIFY(dlg.FileNameTitle->isHidden());
    QVERIFY(dlg.SkipFileButton->isHidden());
    QVERIFY(!dlg.DisplayUpdateTimer.isActive());
  }

  // The speed is the "compared" figure beside it over the elapsed time, while
  // running and at the end, also where pairs judged by their sizes read
  // nothing; the graph's average agrees. The finished run's bar is full
  // although the right sizes differ from the plan.
  void SpeedIsTheBytesComparedOverTheTimeShown() {
    Write("S/L/a", std::string(1000, 'a'));
    Write("S/R/a", std::string(500, 'a'));
    Write("S/L/b", std::string(300, 'b'));
    Write("S/R/b", std::string(301, 'b'));
    Write("S/L/c", std::string(2000, 'c'));
    Write("S/R/c", std::string(2000, 'c'));
    Settings.LeftFolderHistory[0] = Dir("S/L");
    Settings.RightFolderHistory[0] = Dir("S/R");
    Settings.FolderWriteLog = false;
    Settings.FolderShowGraph = true;
    constexpr std::int64_t kCompared = 1500 + 601 + 4000;
    std::int64_t now = 0;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.PumpEveryMs = 0;  // the test looks between every two files
    dlg.Ticks = [&now] { return now; };
    int phase = 0;
    std::int64_t compared = -1, read = -1;
    QString bps, bytes;
    float average = -1, expectedAverage = 0;
    QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
      const FolderCompareCounters& c = dlg.Run()->Counters();
      if (phase == 0 && ShowsTheRun(dlg)) {
        dlg.DisplayUpdateTimer.stop();
        phase = 1;
      } else if (phase == 1 && c.FilesL == 2) {
        // At least one pair of different sizes is done: less was read
        // than compared.
        compared = c.BytesCompared;
        read = c.BytesRead;
        now = 500;
        Tick(dlg, 2);
        bps = dlg.BytesPerSecondLabel->text();
        bytes = dlg.TotalBytesLabel->text();
        if (const PerformanceGraph* g = dlg.Graph()) average = g->Series(1).Samples.back().Value;
        expectedAverage = static_cast<float>(compared * 1000.0 / SizeUnitDivisor(2) / 500);
        now = 1000;  // the run's time at its end
        phase = 2;
      }
    }));
    QCOMPARE(phase, 2);
    QVERIFY2(read < compared, qPrintable(QString("%1 %2").arg(read).arg(compared)));
    QCOMPARE(bytes, QString::fromStdString(SizeToStr(compared)));
    QCOMPARE(bps, QString::fromStdString(SizeToStr(compared * 2)) + "/sec");
    QCOMPARE(average, expectedAverage);
    // The end: 6101 bytes compared in one second, of which 4000 were read.
    const FolderCompareCounters& c = dlg.Run()->Counters();
    QCOMPARE(c.BytesCompared, kCompared);
    QCOMPARE(c.BytesRead, std::int64_t{4000});
    QCOMPARE(dlg.ElapsedLabel->text(), Hms(1));
    QCOMPARE(dlg.TotalBytesLabel->text(), QString::fromStdString(SizeToStr(kCompared)));
    QCOMPARE(dlg.BytesPerSecondLabel->text(),
             QString::fromStdString(SizeToStr(kCompared)) + "/sec");
    QCOMPARE(dlg.PercentLabel->text(), QString("100%"));
    QCOMPARE(dlg.TotalProgressBar->value(), 100);
  }

  // "Total compared" holds the bytes of the pairs whose two files were there
  // to compare; a file on one side only compares nothing, on either side. The
  // speed beside it stands on the same bytes.
  void TotalComparedCountsOnlyFilesThatHadATwin() {
    struct Case {
      const char* name;
      int left, right;  // sizes; -1: no file on that side
      std::int64_t compared;
    } cases[] = {
        {"left only", 100000, -1, 0},
        {"right only", -1, 100000, 0},
        {"equal pair", 3000, 3000, 6000},
        {"sizes differ", 3000, 1000, 4000},
    };
    int n = 0;
    for (const Case& k : cases) {
      const std::string base = "T" + std::to_string(n++);
      fs::create_directories(Root_ / base / "L");
      fs::create_directories(Root_ / base / "R");
      if (k.left >= 0) Write(base + "/L/f", std::string(static_cast<std::size_t>(k.left), 'x'));
      if (k.right >= 0) Write(base + "/R/f", std::string(static_cast<std::size_t>(k.right), 'x'));
      // A pair beside it that reads a block, so that every run compares.
      Write(base + "/L/g", "same");
      Write(base + "/R/g", "same");
      ResetFolderRunSettings(Dir(base + "/L"), Dir(base + "/R"));
      Settings.FolderWriteLog = false;
      std::int64_t now = 0;
      DialogRig rig(LogBase());
      FolderCompareDialog& dlg = rig.Dlg;
      dlg.PumpEveryMs = 0;
      dlg.Ticks = [&now] { return now; };
      QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
        if (ShowsTheRun(dlg)) now = 1000;  // the run takes one second
      }));
      const std::int64_t expect = k.compared + 8;
      QCOMPARE(dlg.Run()->Counters().BytesCompared, expect);
      QCOMPARE(dlg.TotalBytesLabel->text(), QString::fromStdString(SizeToStr(expect)));
      QVERIFY2(dlg.BytesPerSecondLabel->text() == QString::fromStdString(ByteRateText(RatePerSec(
                                                      expect, dlg.Run()->CompareTimeMs()))),
               k.name);
      QCOMPARE(dlg.PercentLabel->text(), QString("100%"));
    }
  }

  // Cancel in the middle of a file: that file is not compared. The dialog's
  // file count and the count of files not compared add up to the files found.
  void CancelledRunsFiguresAddUp() {
    constexpr int kSize = 8 * 32768;
    StatsTree(4, kSize);
    Settings.FolderBufferSizeIndex = 0;
    Settings.FolderWriteLog = false;
    for (int cancelIn : {1, 3}) {
      DialogRig rig(LogBase());
      FolderCompareDialog& dlg = rig.Dlg;
      dlg.PumpEveryMs = 0;
      bool cancelled = false;
      QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
        const FolderCompareCounters& c = dlg.Run()->Counters();
        if (!cancelled && ShowsTheRun(dlg) && c.FilesL == cancelIn &&
            c.BytesRead > 2 * kSize * (cancelIn - 1)) {
          cancelled = true;
          dlg.CancelButton->click();
        }
      }));
      QVERIFY(cancelled);
      QCOMPARE(dlg.windowTitle(), QString(" Compare Folders canceled "));
      const int compared = cancelIn - 1;
      QCOMPARE(dlg.LeftFileCountLabel->text(), QString::number(compared));
      QCOMPARE(FolderNotCompared, 4 - compared);
      // The main window says so, also when the view holds one row.
      const QString line = Part<QLabel>(*rig.Main, "StatusBarLabel")->text();
      const int left = 4 - compared;
      QVERIFY2(line.endsWith(QString("Compare canceled: %1 file%2 not compared")
                                 .arg(left)
                                 .arg(left == 1 ? "" : "s")),
               qPrintable(line));
      // The file cut short shows in the folder view as not compared, never
      // as an identical pair.
      const int cut = FolderRowOf(1, "f" + std::to_string(compared));
      QVERIFY(cut >= 0);
      for (int side : {1, 2})
        QVERIFY2(GetRowText(side, cut).rfind(" Not compared: ", 0) == 0,
                 GetRowText(side, cut).c_str());
      QVERIFY(RowHasDifference(cut));
      // What was read of the file cut short counts, no more.
      const FolderCompareCounters& c = dlg.Run()->Counters();
      QCOMPARE(c.BytesCompared, c.BytesRead);
      QCOMPARE(dlg.TotalBytesLabel->text(), QString::fromStdString(SizeToStr(c.BytesRead)));
    }
  }

  // A finished run says what it found in the main window's status line,
  // also when its view holds no row or one.
  void FinishedRunSaysWhatItFoundWhateverItsRows() {
    struct Case {
      const char* name;
      std::map<std::string, std::string> left, right;  // file name -> bytes
      int rows;
      const char* summary;
    };
    const std::vector<Case> cases = {
        {"no file", {}, {}, 0, " No files compared"},
        {"one equal pair", {{"a", "same"}}, {{"a", "same"}}, 1, " All files are identical"},
        {"one differing pair", {{"a", "left"}}, {{"a", "rite"}}, 1, "1 different file"},
        {"one right-only file", {}, {{"a", "x"}}, 1, "1 different file"},
        {"many rows",
         {{"a", "same"}, {"b", "left"}, {"c", "x"}},
         {{"a", "same"}, {"b", "rite"}, {"d", "y"}},
         4,
         "3 different files"},
    };
    int n = 0;
    for (const Case& c : cases) {
      const std::string base = "rows" + std::to_string(n++);
      fs::create_directories(Root_ / base / "L");
      fs::create_directories(Root_ / base / "R");
      for (const auto& [name, bytes] : c.left) Write(base + "/L/" + name, bytes);
      for (const auto& [name, bytes] : c.right) Write(base + "/R/" + name, bytes);
      for (const auto& [name, bytes] : c.left)
        if (c.right.count(name))
          fs::last_write_time(Root_ / base / "R" / name,
                              fs::last_write_time(Root_ / base / "L" / name));
      ResetFolderRunSettings(Dir(base + "/L"), Dir(base + "/R"));
      Settings.FolderWriteLog = false;
      DialogRig rig(LogBase());
      QVERIFY2(rig.Dlg.CompareFolders(0, -1), c.name);
      QVERIFY2(FolderRowCount == c.rows, c.name);
      const QString line = Part<QLabel>(*rig.Main, "StatusBarLabel")->text();
      QVERIFY2(line.endsWith(QString("| ") + c.summary), qPrintable(c.name + (": " + line)));
    }
  }

  // A left folder removed while the run is paused (Pause, remove, Continue):
  // every file of its right twin is still shown, once, and its files whose
  // left side went differ.
  void LeftFolderRemovedWhilePausedLeavesNoRightFileOut() {
    const std::vector<std::string> both = {"a.txt", "X/x1.txt", "X/x2.txt", "X/Y/y.txt"};
    const std::vector<std::string> rightOnly = {"X/r.txt", "X/Y/ry.txt"};
    for (bool foldersFirst : {false, true}) {
      const std::string base = foldersFirst ? "gone1" : "gone0";
      for (const std::string& f : both) {
        Write(base + "/L/" + f, "same");
        Write(base + "/R/" + f, "same");
        fs::last_write_time(Root_ / base / "R" / f, fs::last_write_time(Root_ / base / "L" / f));
      }
      for (const std::string& f : rightOnly) Write(base + "/R/" + f, "r");
      ResetFolderRunSettings(Dir(base + "/L"), Dir(base + "/R"));
      Settings.FolderFoldersFirst = foldersFirst;
      Settings.FolderWriteLog = false;
      DialogRig rig(LogBase());
      FolderCompareDialog& dlg = rig.Dlg;
      dlg.PumpEveryMs = 0;
      bool removed = false;
      QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer& poll) {
        if (!ShowsTheRun(dlg)) return;
        if (!dlg.Paused) {
          dlg.PauseButton->click();
        } else {
          fs::remove_all(Root_ / base / "L" / "X");
          removed = true;
          poll.stop();
          dlg.PauseButton->click();  // Continue
        }
      }));
      QVERIFY(removed);
      std::map<std::string, int> shownRight;
      int differing = 0;
      for (int i = 0; i < EntryCount; ++i) {
        const ViewEntry* l = Entries[1][i];
        const ViewEntry* r = Entries[2][i];
        if (r->Status == esFolder) continue;
        if (r->Status == esOK) ++shownRight[r->Text.str()];
        QVERIFY2((l->Differs != 0) == (l->Status != esOK),
                 qPrintable(QString::fromStdString(l->Text.str())));
        differing += l->Status != esOK;
      }
      for (const std::vector<std::string>* files : {&both, &rightOnly})
        for (const std::string& f : *files)
          QVERIFY2(shownRight[f] == 1, qPrintable(QString::fromStdString(base + ": " + f)));
      QCOMPARE(dlg.Run()->Counters().Diffs, differing);
    }
  }

  // While a long pair is read, the compared figure and the speed count what
  // was read of it, as the bars do: not only the pairs done before it.
  void ComparedFigureGrowsWithinALongPair() {
    constexpr int kSize = 8 * 32768;
    StatsTree(2, kSize);
    Settings.FolderBufferSizeIndex = 0;
    Settings.FolderWriteLog = false;
    std::int64_t now = 0;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.PumpEveryMs = 0;  // the dialog pumps after every block
    dlg.Ticks = [&now] { return now; };
    bool looked = false;
    std::int64_t read = 0;
    QString bytes, bps;
    QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
      const FolderCompareCounters& c = dlg.Run()->Counters();
      if (!looked && ShowsTheRun(dlg) && c.FilesL == 2 && c.BytesRead > 2 * kSize &&
          c.BytesRead < 4 * kSize) {
        looked = true;
        dlg.DisplayUpdateTimer.stop();
        read = c.BytesRead;
        now = 1000;
        Tick(dlg, 2);
        bytes = dlg.TotalBytesLabel->text();
        bps = dlg.BytesPerSecondLabel->text();
      }
    }));
    QVERIFY(looked);
    QCOMPARE(bytes, QString::fromStdString(SizeToStr(read)));
    QCOMPARE(bps, QString::fromStdString(ByteRateText(read)));
    QCOMPARE(dlg.TotalBytesLabel->text(), QString::fromStdString(SizeToStr(4 * kSize)));
  }

  void SkipComesUpForALongFileAndGoesWithIt() {
    // Two files of eight blocks: the dialog pumps after every block.
    constexpr int kSize = 8 * 32768;
    StatsTree(2, kSize);
    Settings.FolderBufferSizeIndex = 0;
    Settings.FolderWriteLog = false;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.PumpEveryMs = 0;
    dlg.Ticks = [] { return std::int64_t{0}; };
    int phase = 0;
    std::vector<bool> hidden;  // SkipFileButton at each look
    QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
      const FolderCompareRun* run = dlg.Run();
      if (phase == 0 && ShowsTheRun(dlg)) {
        dlg.DisplayUpdateTimer.stop();
        phase = 1;
      } else if (phase == 1 && run->Counters().FilesL == 1 && run->Counters().BytesRead > 0) {
        // In the first file: seven slow updates keep Skip away, the eighth
        // brings it.
        Tick(dlg, 14);
        hidden.push_back(dlg.SkipFileButton->isHidden());
        Tick(dlg, 2);
        hidden.push_back(dlg.SkipFileButton->isHidden());
        phase = 2;
      } else if (phase == 2 && run->Counters().FilesL == 2) {
        // The first file ended: its Skip went with it; the second file
        // starts its own countdown, and Skip is pressed.
        hidden.push_back(dlg.SkipFileButton->isHidden());
        Tick(dlg, 16);
        hidden.push_back(dlg.SkipFileButton->isHidden());
        dlg.SkipFileButton->click();
        hidden.push_back(dlg.SkipFileButton->isHidden());
        phase = 3;
      }
    }));
    QCOMPARE(phase, 3);
    QCOMPARE(hidden, (std::vector<bool>{true, false, true, false, true}));
    // The skipped file counts as compared, with only what was read of it.
    const FolderCompareCounters& c = dlg.Run()->Counters();
    QCOMPARE(c.FilesL, 2);
    QCOMPARE(c.Diffs, 0);
    QCOMPARE(c.BytesCompared, std::int64_t{4} * kSize);
    QVERIFY(c.BytesRead < std::int64_t{4} * kSize);
    QVERIFY(c.BytesRead >= std::int64_t{2} * kSize);
  }

  // The run only records its progress: bars, percent and file name change
  // on the display timer's ticks, not with every file.
  void RunFiguresWaitForTheDisplayTimer() {
    StatsTree(10, 1000);  // 20000 bytes to compare, progress total 20001
    Settings.FolderWriteLog = false;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.PumpEveryMs = 0;
    auto figures = [&dlg] {
      return QStringList{QString::number(dlg.FileProgressBar->value()),
                         QString::number(dlg.TotalProgressBar->value()), dlg.PercentLabel->text(),
                         dlg.FileNameLabel->text()};
    };
    int phase = 0;
    QStringList atStop, later, ticked;
    int filesTicked = 0;
    QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
      const FolderCompareRun* run = dlg.Run();
      if (phase == 0 && ShowsTheRun(dlg)) {
        dlg.DisplayUpdateTimer.stop();
        atStop = figures();
        phase = 1;
      } else if (phase == 1 && run->Counters().FilesL >= 6 &&
                 run->Counters().BytesCompared == 2000 * run->Counters().FilesL) {
        later = figures();
        Tick(dlg);
        ticked = figures();
        filesTicked = run->Counters().FilesL;
        phase = 2;
      }
    }));
    QCOMPARE(phase, 2);
    QCOMPARE(later, atStop);
    const int percent = 2000 * filesTicked * 100 / 20001;
    QCOMPARE(ticked.mid(0, 3),
             (QStringList{"100", QString::number(percent), QString::number(percent) + "%"}));
    QVERIFY2(ticked[3].startsWith("f"), qPrintable(ticked[3]));
    QCOMPARE(dlg.TotalProgressBar->value(), 100);
  }

  // The run serves the window's events at the dialog's pace, not after every
  // file.
  void RunServesEventsAtItsOwnPace() {
    StatsTree(20, 100);
    Settings.FolderWriteLog = false;
    for (int every : {0, 3600000}) {
      DialogRig rig(LogBase());
      FolderCompareDialog& dlg = rig.Dlg;
      dlg.PumpEveryMs = every;
      int served = 0;
      QVERIFY(CompareWhilePolling(dlg, 0, 0, [&](QTimer&) {
        if (FolderCompareState == cfsRunning) ++served;
      }));
      QCOMPARE(dlg.Run()->Counters().FilesL, 20);
      if (every == 0)
        QVERIFY2(served >= 20, std::to_string(served).c_str());
      else
        QVERIFY2(served <= 1, std::to_string(served).c_str());
    }
  }

  void ErrorLineBlinksWhileTheRunWaitsForClose() {
    // A list whose right folder is missing: one non-recoverable error.
    const std::string list = (Root_ / "pairs.fpl").string();
    std::ofstream(list) << Dir("L") << "/* " << Dir("nowhere") << "\n";
    Settings.FolderUsePairList = true;
    Settings.PairListHistory[0] = list;
    Settings.FolderWriteLog = false;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    QString error;
    std::vector<QString> colours;
    bool started = false;
    QVERIFY(CompareWhilePolling(dlg, 1, 0, [&](QTimer& poll) {
      if (!started && FolderCompareState == cfsWaiting && !dlg.PreScanTimeLabel->text().isEmpty()) {
        started = true;
        dlg.OkButton->click();
      } else if (started && FolderCompareState == cfsCancel && dlg.OkButton->text() == "Close") {
        poll.stop();
        error = dlg.ErrorLabel->text();
        dlg.DisplayUpdateTimer.stop();  // the test makes the ticks
        for (int i = 0; i < 3; ++i) {
          colours.push_back(dlg.ErrorLabel->styleSheet());
          Tick(dlg);
        }
        dlg.OkButton->click();
      }
    }));
    QCOMPARE(dlg.Run()->Counters().Errors, 1);
    QCOMPARE(error, QString("1 non-recoverable file error occurred!"));
    QCOMPARE(colours.size(), std::size_t(3));
    QVERIFY(colours[0].contains("red"));
    QVERIFY(!colours[1].contains("red"));
    QCOMPARE(colours[2], colours[0]);
  }

  // The list deleted on disk while the dialog waits: the watcher's error
  // disables Start as a typed missing name does, and no Start runs without
  // the list; the last result stays in the view.
  void DeletedListDisablesStartAndKeepsTheLastResult() {
    const std::string list = Dir("list.fpl");
    Write("list.fpl", Dir("L") + "/*  " + Dir("R") + "  +s\n");
    Settings.FolderUsePairList = true;
    Settings.PairListHistory[0] = list;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    rig.Main->show();
    QVERIFY(dlg.CompareFolders(0, -1));
    const std::set<std::string> before = RowNames(1);
    QVERIFY(!before.empty());
    Settings.FolderAutoCloseDialog = true;  // a wrong run ends by itself
    bool deleted = false, okEnabled = true;
    std::uint8_t afterClick = cfsIdle, afterStart = cfsIdle;
    std::string error;
    const bool ran = CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
      if (afterStart != cfsIdle) {  // a run that should not be: end it
        if (dlg.OkButton->text() == "Close")
          dlg.OkButton->click();
        else if (dlg.CancelButton->isVisible())
          dlg.CancelButton->click();
        return;
      }
      if (FolderCompareState != cfsWaiting) return;
      if (!deleted) {
        if (dlg.PreScanTimeLabel->text().isEmpty()) return;
        fs::remove(list);
        deleted = true;
        return;
      }
      // The watcher's change is taken in, and the pre-scan ran again.
      if (dlg.ErrorTitle->text() != "Error:" || dlg.PreScanDelayTimer.isActive()) return;
      poll.stop();
      error = dlg.MessageText();
      okEnabled = dlg.OkButton->isEnabled();
      QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
      afterClick = FolderCompareState;
      dlg.OkClicked();  // also a Start that comes another way
      afterStart = FolderCompareState;
      if (FolderCompareState == cfsWaiting)
        dlg.CancelButton->click();
      else
        poll.start();
    });
    QVERIFY(deleted);
    QVERIFY2(!error.empty(), error.c_str());
    QVERIFY(!okEnabled);
    QCOMPARE(int(afterClick), int(cfsWaiting));
    QCOMPARE(int(afterStart), int(cfsWaiting));
    QVERIFY(!ran);
    QCOMPARE(RowNames(1), before);
  }

  void PreScanFiguresWhileWaiting() {
    SetBinaryUnits(false);
    Settings.FolderFlashWhileScanning = true;
    struct Case {
      int files, size;
      QString count, average, totalPart;
    } cases[] = {
        {10, 1000, "10", "1000 Bytes", "9.77 KiB (10.000 Bytes)"},
        {1200, 1, "1.200", "1 Bytes", " (1.200 Bytes)"},
        {0, 0, "0", "0B", "0 Bytes"},
    };
    for (const Case& c : cases) {
      fs::remove_all(Root_ / "S");
      StatsTree(c.files, c.size);
      DialogRig rig(LogBase(), false);
      FolderCompareDialog& dlg = rig.Dlg;
      QString count, folders, average, total;
      bool timerOff = false;
      std::vector<bool> pulsing;  // the colour editor's pulse: done, restarted, off
      bool panelBack = false;
      QVERIFY(!CompareWhilePolling(dlg, 1, 0, [&](QTimer& poll) {
        // The dialog shows the pre-scan's time once its figures are final.
        if (FolderCompareState != cfsWaiting || dlg.PreScanTimeLabel->text().isEmpty()) return;
        poll.stop();
        count = dlg.PreScanFileCountLabel->text();
        folders = dlg.PreScanFolderCountLabel->text();
        average = dlg.FileSizeLabel->text();
        total = dlg.PreScanTotalLabel->text();
        // The figures stand still, and no run figures are shown yet.
        timerOff = !dlg.DisplayUpdateTimer.isActive() && dlg.CompareInfoPanel->isHidden();
        ColorSetEditor* colours = ColorsWindow(nullptr);
        const QColor panel = dlg.PreScanInfoPanel->palette().color(QPalette::Window);
        pulsing.push_back(colours->OnFlash && colours->PulseTimer.isActive());
        dlg.SetPreScanDisplay(true);
        pulsing.push_back(colours->OnFlash && colours->PulseTimer.isActive());
        dlg.SetPreScanDisplay(false);
        pulsing.push_back(colours->OnFlash && colours->PulseTimer.isActive());
        panelBack = dlg.PreScanInfoPanel->palette().color(QPalette::Window) == panel;
        dlg.CancelButton->click();
      }));
      QCOMPARE(count, c.count);
      QCOMPARE(folders, QString("1"));
      QCOMPARE(average, c.average);
      QVERIFY2(total.endsWith(c.totalPart), qPrintable(total));
      QVERIFY(timerOff);
      QCOMPARE(pulsing, (std::vector<bool>{false, true, false}));
      QVERIFY(panelBack);
      QVERIFY(!ColorsWindow(nullptr)->OnFlash);  // no call into a closed dialog
    }
  }

  // Start pressed while the pre-scan still walks: once the run has ended,
  // the pre-scan's figures are the walk's totals, not those of the moment of
  // Start, and agree with the run's own count.
  void FinishedRunShowsThePreScansTotals() {
    SetBinaryUnits(false);
    constexpr int kFiles = 8;
    StatsTree(kFiles, 1000);
    DialogRig rig(LogBase(), false);
    FolderCompareDialog& dlg = rig.Dlg;
    // The walk's pacing flag: 100 ms an entry, time enough to press Start.
    auto flags = [&]() -> PreScanStatus& {
      return const_cast<PreScanStatus&>(dlg.Run()->PreScanFlags());
    };
    int phase = 0, filesAtStart = -1;
    QString files, folders, total, scanned;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(CompareWhilePolling(dlg, 1, 10, [&](QTimer& poll) {
      if (Overdue(clock, dlg)) return;
      if (phase == 0 && FolderCompareState == cfsWaiting && dlg.Run() && flags().Done &&
          !flags().Running) {
        flags().SlowDown = true;
        dlg.StopPreScan();  // a new walk, at the slow pace
        phase = 1;
      } else if (phase == 1 && flags().Running && dlg.OkButton->isEnabled()) {
        filesAtStart = flags().FileCount;
        QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
        phase = 2;
      } else if (phase == 2 && FolderCompareState == cfsCancel && dlg.OkButton->isVisible()) {
        poll.stop();
        files = dlg.PreScanFileCountLabel->text();
        folders = dlg.PreScanFolderCountLabel->text();
        total = dlg.PreScanTotalLabel->text();
        scanned = dlg.ScanFileLabel->text();
        dlg.OkButton->click();  // Close
      }
    }));
    flags().SlowDown = false;
    QVERIFY2(filesAtStart >= 0 && filesAtStart < kFiles, qPrintable(QString::number(filesAtStart)));
    QCOMPARE(dlg.Run()->Counters().FilesL, kFiles);
    QCOMPARE(files, QString::number(kFiles));
    QCOMPARE(folders, QString("1"));
    QVERIFY2(total.endsWith(" (8.000 Bytes)"), qPrintable(total));
    QCOMPARE(scanned, QString("%1 Files (pre-scan)").arg(kFiles));
  }

  void MissingRightFolderErrorThenQuestion() {
    Settings.RightFolderHistory[0] = Dir("nowhere");
    Settings.FolderAutoCloseDialog = true;
    DialogRig rig(LogBase());
    FolderCompareDialog& dlg = rig.Dlg;
    std::vector<std::string> asked;
    dlg.AskYesNo = [&asked](const std::string& text) {
      asked.push_back(text);
      return true;
    };
    std::string shown;
    // Not interactive: the automatic Start leaves the error in the dialog;
    // the next Start asks and goes on with an empty right side.
    QVERIFY(CompareWhilePolling(dlg, 0, 20, [&](QTimer& poll) {
      if (dlg.ErrorTitle->text() != "Error:") return;
      poll.stop();
      shown = dlg.MessageText();
      dlg.OkButton->click();
    }));
    QVERIFY2(shown.find("Folder2  [") == 0, shown.c_str());
    QVERIFY(shown.find("]  not found!") != std::string::npos);
    QCOMPARE(asked.size(), std::size_t(1));
    QVERIFY(asked[0].find("Continue anyway?") != std::string::npos);
    QVERIFY(!dlg.Run()->RightFolderOK());
    QCOMPARE(dlg.Run()->Counters().FilesL, 3);
    QCOMPARE(dlg.DiffCount, 3);  // every left file stands alone
    QCOMPARE(int(FolderCompareState), int(cfsIdle));
  }

  void ChosenSessionIsAppliedAndTheOldOneKept() {
    FolderSessionState two;
    two.FolderL = "/two/left";
    two.FolderR = "/two/right";
    two.CompareMode = 3;
    two.SubFolder = false;
    two.Filters.FilterSmallerOn = true;
    two.Filters.FilterSmallerSize = 42;
    Settings.SessionNameHistory = {"one", "two"};
    Settings.SessionDataHistory[1] = BuildSessionData(two);
    DialogRig rig(LogBase(), false);
    FolderCompareDialog& dlg = rig.Dlg;
    QCOMPARE(dlg.LeftFolderCombo->currentText(), QString::fromStdString(Dir("L")));
    dlg.SessionSelected(1);
    QCOMPARE(dlg.LeftFolderCombo->currentText(), QString("/two/left"));
    QCOMPARE(dlg.RightFolderCombo->currentText(), QString("/two/right"));
    QCOMPARE(dlg.ContentLevelSlider->value(), 3);
    QVERIFY(!dlg.SubfoldersCheck->isChecked());
    QVERIFY(Settings.FilterSmallerOn);
    QCOMPARE(Settings.FilterSmallerSize, 42);
    QCOMPARE(Settings.SessionNameHistory[0], std::string("two"));
    QCOMPARE(Settings.SessionNameHistory[1], std::string("one"));
    // The state shown before is kept under "one".
    QCOMPARE(ParseSessionData(Settings.SessionDataHistory[1]).FolderL, Dir("L"));
  }

  // A session picked while "More Filters" is open brings its own size, date
  // and attribute filters into the window and into effect; each session
  // keeps the filters it held when another one is picked.
  void SessionPickedWithFiltersOpenTakesItsFilters() {
    FolderSessionState one = InitialSessionState(Settings);
    one.Filters.FilterSmallerOn = true;
    one.Filters.FilterSmallerSize = 5;
    one.ExcludedFolders = "tmp";
    FolderSessionState two = one;
    two.ExcludedFolders = "build";
    two.Filters = FilterSettings();
    two.Filters.FilterLargerOn = true;
    two.Filters.FilterLargerSize = 99;
    two.Filters.FilterLargerUnit = 2;
    two.Filters.FilterOlderOn = true;
    two.Filters.FilterDatesInDays = true;
    two.Filters.FilterOlderDays = 30;
    two.Filters.Attr[agFileHidden] = afExclIfSet;
    Settings.SessionNameHistory = {"one", "two"};
    Settings.SessionDataHistory = {BuildSessionData(one), BuildSessionData(two)};
    StoreFilterSettings(one.Filters, Settings);  // as the last run of "one" left them
    MoreFiltersWindow filters(Settings);
    DialogRig rig(LogBase(), false, &filters);
    FolderCompareDialog& dlg = rig.Dlg;
    // The session below the shown one, picked with the arrow key.
    auto pickNext = [&] {
      dlg.SessionCombo->setFocus();
      QTest::keyClick(dlg.SessionCombo, Qt::Key_Down);
      QCoreApplication::processEvents();
    };
    // The picked session's name and what the open window shows of its filters.
    auto shown = [&] {
      return QStringList{dlg.SessionCombo->currentText(),
                         filters.isVisible() ? "open" : "closed",
                         filters.ExcludeSmallerCheck->isChecked() ? "smaller" : "-",
                         filters.SmallerSizeEdit->text(),
                         filters.ExcludeLargerCheck->isChecked() ? "larger" : "-",
                         filters.LargerSizeEdit->text(),
                         filters.LargerUnitsCombo->currentText(),
                         filters.ExcludeOlderCheck->isChecked() ? "older" : "-",
                         filters.OlderDaysEdit->text(),
                         filters.RB[agFileHidden][1]->isChecked() ? "hidden" : "-"}
          .join(' ');
    };
    bool looked = false;
    QStringList seen;
    QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
      if (FolderCompareState != cfsWaiting || looked) return;
      poll.stop();
      looked = true;
      dlg.MoreFiltersButton->click();
      QCoreApplication::processEvents();
      pickNext();
      seen << shown();
      pickNext();
      seen << shown();
      dlg.CancelButton->click();
    }));
    QVERIFY(looked);
    QCOMPARE(seen, (QStringList{"two open - 0 larger 99 MiB older 30 hidden",
                                "one open smaller 5 - 0 Bytes - 0 -"}));
    // In effect: the settings the pre-scan and the run take.
    QCOMPARE(FilterSettingsFrom(Settings), one.Filters);
    QCOMPARE(Settings.SessionNameHistory[1], std::string("two"));
    QCOMPARE(ParseSessionData(Settings.SessionDataHistory[1]).Filters, two.Filters);
  }

  // A session whose stored text cannot be read is named in a message, when
  // it is picked and when the dialog opens on it, and its fields take the
  // defaults; the filters of the session before do not stay in effect.
  void DamagedSessionIsNamedAndTakesTheDefaults() {
    struct Capture final : INotifier {
      std::vector<std::string> Texts;
      void ShowMessage(MessageKind, const std::string&, const std::string& text) override {
        Texts.push_back(text);
      }
    } notes;
    SetNotifier(&notes);
    FolderSessionState one = InitialSessionState(Settings);
    one.Filters.FilterSmallerOn = true;
    Settings.SessionNameHistory = {"one", "broken"};
    Settings.SessionDataHistory = {BuildSessionData(one), "X->half a session"};
    StoreFilterSettings(one.Filters, Settings);
    std::vector<std::string> onPick;
    QString leftShown;
    {
      DialogRig rig(LogBase(), false);
      FolderCompareDialog& dlg = rig.Dlg;
      QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
        if (FolderCompareState != cfsWaiting) return;
        poll.stop();
        dlg.SessionCombo->setFocus();
        QTest::keyClick(dlg.SessionCombo, Qt::Key_Down);
        onPick = notes.Texts;
        leftShown = dlg.LeftFolderCombo->currentText();
        dlg.CancelButton->click();
      }));
    }
    const std::string told =
        "The session \"broken\" could not be read; its settings are the defaults.";
    QCOMPARE(onPick, std::vector<std::string>{told});
    QCOMPARE(leftShown, QString());
    QCOMPARE(FilterSettingsFrom(Settings), DefaultSessionState().Filters);
    // Stored as the newest (as a user may leave it by hand), it is named when
    // the dialog opens, once.
    notes.Texts.clear();
    Settings.SessionNameHistory = {"broken", "one"};
    Settings.SessionDataHistory = {"X->half a session", BuildSessionData(one)};
    {
      DialogRig rig(LogBase(), false);
      FolderCompareDialog& dlg = rig.Dlg;
      QVERIFY(notes.Texts.empty());  // nothing is up to tell it over yet
      for (int run = 0; run < 2; ++run)
        QVERIFY(!CompareWhilePolling(dlg, 1, 20, [&](QTimer& poll) {
          if (FolderCompareState != cfsWaiting) return;
          poll.stop();
          dlg.CancelButton->click();
        }));
      QCOMPARE(dlg.IncludeMasksCombo->currentText(), QString("*.*"));
    }
    SetNotifier(nullptr);
    QCOMPARE(notes.Texts, std::vector<std::string>{told});
  }

  void ContentSliderHints() {
    DialogRig rig(LogBase(), false);
    FolderCompareDialog& dlg = rig.Dlg;
    dlg.CompareDatesCheck->setChecked(true);
    dlg.ContentLevelSlider->setValue(0);
    QVERIFY(dlg.ContentLevelSlider->toolTip().contains("+ date "));
    QVERIFY(!dlg.BufferSizeSlider->isEnabled());
    dlg.ContentLevelSlider->setValue(8);
    QCOMPARE(dlg.ContentLevelSlider->toolTip(), QString("Compare the complete file content"));
    QVERIFY(dlg.BufferSizeSlider->isEnabled());
    QCOMPARE(Settings.FolderContentLevel, 8);
  }
};

QTEST_MAIN(TstFolderCompareDialog)
#include "tst_FolderCompareDialog.moc"
