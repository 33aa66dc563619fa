// Every wait of the folder windows ends on every way out of its dialog: a
// button, Esc, the close box and the main window closing, before a run and
// after it; the main window's commands come back each time. The questions
// asked inside a run end the same ways, as a cancel.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <functional>

#include "DecliningButton.h"
#include "FolderRunSettings.h"
#include "ScratchRoot.h"
#include "WaitDriver.h"
#include "foldercompare/ReplaceQuestion.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FileDeleteDialog.h"
#include "foldercompare/gui/FileReplaceDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/files/FileOps.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

namespace fs = std::filesystem;

namespace {

bool TrashByRemoving(const std::string& path) { return fs::remove(path); }
bool TrashFailing(const std::string&) { return false; }

// The ways out of a paused run: its two buttons (Continue and Cancel), Esc,
// the close box and the main window closing. Only Continue lets it go on.
struct PauseWay {
  const char* Name;
  bool Continues;
  std::function<void(QDialog& dialog, QPushButton* pause, QPushButton* cancel, QWidget& parent)>
      End;
};

const std::vector<PauseWay>& PauseWaysOut() {
  static const std::vector<PauseWay> ways = {
      {"Continue", true, [](QDialog&, QPushButton* p, QPushButton*, QWidget&) { p->click(); }},
      {"Cancel", false, [](QDialog&, QPushButton*, QPushButton* c, QWidget&) { c->click(); }},
      {"Esc", false,
       [](QDialog& d, QPushButton*, QPushButton*, QWidget&) {
         QTest::keyClick(&d, Qt::Key_Escape);
       }},
      {"close box", false, [](QDialog& d, QPushButton*, QPushButton*, QWidget&) { d.close(); }},
      {"parent closing", false,
       [](QDialog&, QPushButton*, QPushButton*, QWidget& p) { p.close(); }},
  };
  return ways;
}

}  // namespace

class TstDialogWaits : public QObject, private ScratchRoot {
  Q_OBJECT

  // Runs `wait` (which returns when its dialog has ended); `step` is called
  // every few milliseconds meanwhile and returns true once it has acted.
  // After kStuckWaitMs the wait is freed by `unstick`, and the test fails.
  bool EndsInTime(const std::function<void()>& wait, const std::function<bool()>& step,
                  const std::function<void()>& unstick) {
    return DriveWait(wait, step, unstick, false);
  }
  // The same, but `step` is called at every turn of the event loop until the
  // wait ends: it catches a short run between two files, and may have more
  // to do after it has acted, such as a Close after the run.
  bool EndsInTimeStepping(const std::function<void()>& wait, const std::function<bool()>& step,
                          const std::function<void()>& unstick) {
    return DriveWait(wait, step, unstick, true);
  }

  void Open(MainWindow& main, FolderWindows& windows) {
    main.show();
    windows.Logs.SetLogFileBase((Root_ / "log").string());
    windows.Attach(main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
  }

 private slots:
  void init() {
    MakeRoot("tarvik_dialogwaits_");
    Write("L/a.txt", "left");
    Write("L/b.txt", "one");
    Write("R/a.txt", "rite");
    ResetFolderRunSettings(Dir("L"), Dir("R"));
    ffSetTrashFunction(&TrashByRemoving);
  }
  void cleanup() {
    ffSetTrashFunction(nullptr);
    InitViewData();
    RemoveRoot();
  }

  // The delete list: while it asks and on its summary after "Move to
  // Trashcan". Esc there once left the main window disabled and a core busy.
  void deleteListEndsOnEveryWayOut() {
    for (const bool afterRun : {false, true}) {
      for (const Way& way : WaysOut()) {
        const QString name = QString("%1, %2").arg(way.Name, afterRun ? "summary" : "question");
        Write("L/b.txt", "one");
        MainWindow main;
        FolderWindows windows(&main);
        Open(main, windows);
        DeleteListDialog& list = *windows.DeleteListWindow;
        SelectOnly(1, "b.txt");
        bool trashed = false;
        const bool ended = EndsInTime([&] { main.DeleteFilesOrClosePair(); },
                                      [&] {
                                        if (!list.isVisible() || list.State == 0) return false;
                                        if (afterRun && !trashed) {
                                          trashed = true;
                                          list.ToTrashButton->click();
                                          return false;
                                        }
                                        if (afterRun && list.State != 4) return false;
                                        way.End(list, list.AnswerNoButton, main);
                                        return true;
                                      },
                                      [&] {
                                        list.State = 0;
                                        list.hide();
                                      });
        QVERIFY2(ended, qPrintable(name));
        QVERIFY2(!list.isVisible(), qPrintable(name));
        QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        QCOMPARE(fs::exists(Root_ / "L/b.txt"), !afterRun);
      }
    }
  }

  // The copy dialog: before Start and after the run (waiting for Close).
  void copyDialogEndsOnEveryWayOut() {
    Settings.CopyAutoClose = false;
    Settings.CopyOverwrite = true;
    for (const bool afterRun : {false, true}) {
      for (const Way& way : WaysOut()) {
        const QString name = QString("%1, %2").arg(way.Name, afterRun ? "after the run" : "start");
        Write("R/a.txt", "rite");
        MainWindow main;
        FolderWindows windows(&main);
        Open(main, windows);
        CopyDialog& copy = *windows.Copy;
        SelectOnly(1, "a.txt");
        const bool ended = EndsInTime([&] { main.CopySelectedFiles(); },
                                      [&] {
                                        if (!copy.isVisible()) return false;
                                        if (afterRun && copy.State() == cstIdle) {
                                          copy.OkButton->click();
                                          return false;
                                        }
                                        if (afterRun && copy.State() != cstStopped) return false;
                                        way.End(copy, copy.CancelButton, main);
                                        return true;
                                      },
                                      [&] {
                                        copy.Run().CopyState = cstIdle;
                                        copy.hide();
                                      });
        QVERIFY2(ended, qPrintable(name));
        QVERIFY2(!copy.isVisible(), qPrintable(name));
        QVERIFY2(copy.Graph() == nullptr, qPrintable(name));
        QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        QCOMPARE(Read("R/a.txt"), std::string(afterRun ? "left" : "rite"));
      }
    }
  }

  // Esc while the copy runs is Cancel: the dialog stays and shows the end.
  void escDuringTheCopyCancelsIt() {
    Settings.CopyAutoClose = false;
    Settings.CopyBufferCount = 100;
    Settings.CopyBufferSizeIndex = 0;
    Write("L/big", std::string(20 << 20, 'x'));
    MainWindow main;
    FolderWindows windows(&main);
    Open(main, windows);
    CopyDialog& copy = *windows.Copy;
    SelectOnly(1, "big");
    bool visibleAfterEsc = false;
    std::uint8_t stateAfterEsc = cstIdle;
    int phase = 0;
    const bool ended = EndsInTime(
        [&] { main.CopySelectedFiles(); },
        [&] {
          if (phase == 0 && copy.isVisible() && copy.State() == cstIdle) {
            copy.OkButton->click();
            phase = 1;
          } else if (phase == 1 && copy.State() == cstRunning) {
            QTest::keyClick(&copy, Qt::Key_Escape);
            visibleAfterEsc = copy.isVisible();
            stateAfterEsc = copy.State();
            phase = 2;
          } else if (auto* keep = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
            keep->AnswerNoButton->click();  // the partly copied file goes
          } else if (phase == 2 && copy.State() == cstStopped) {
            copy.CancelButton->click();
            return true;
          }
          return false;
        },
        [&] {
          copy.Run().CopyState = cstIdle;
          copy.hide();
        });
    QVERIFY(ended);
    QVERIFY(visibleAfterEsc);
    QVERIFY(stateAfterEsc == cstDraining || stateAfterEsc == cstStopped);
  }

  // A paused copy ends on every way out; only Continue finishes it, every
  // other way cancels it and takes the partly written file away.
  void copyPauseEndsOnEveryWayOut() {
    Settings.CopyAutoClose = false;
    Settings.CopyBufferCount = 100;
    Settings.CopyBufferSizeIndex = 0;
    const std::string big(2 << 20, 'x');
    Write("L/big", big);
    for (const PauseWay& way : PauseWaysOut()) {
      fs::remove(Root_ / "R/big");
      MainWindow main;
      FolderWindows windows(&main);
      Open(main, windows);
      CopyDialog& copy = *windows.Copy;
      SelectOnly(1, "big");
      int phase = 0;
      const bool ended = EndsInTimeStepping(
          [&] { main.CopySelectedFiles(); },
          [&] {
            if (auto* keep = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
              keep->AnswerNoButton->click();  // the partly copied file goes
            } else if (phase == 0 && copy.isVisible() && copy.State() == cstIdle) {
              copy.OkButton->click();
              phase = 1;
            } else if (phase == 1 && copy.State() == cstRunning) {
              copy.PauseButton->click();
              phase = 2;
            } else if (phase == 2 && copy.windowTitle().contains("Paused")) {
              way.End(copy, copy.PauseButton, copy.CancelButton, main);
              phase = 3;
              return true;
            } else if (phase == 3 && copy.isVisible() && copy.State() == cstStopped) {
              copy.CancelButton->click();  // Close
            }
            return false;
          },
          [&] {
            copy.Run().Cancel();
            copy.Run().Cancel();
          });
      QVERIFY2(ended, way.Name);
      QVERIFY2(!copy.isVisible(), way.Name);
      QVERIFY2(copy.Graph() == nullptr, way.Name);
      if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), way.Name);
      if (way.Continues)
        QVERIFY2(Read("R/big") == big, way.Name);
      else
        QVERIFY2(!fs::exists(Root_ / "R/big"), way.Name);
    }
  }

  // A paused copy sleeps: nothing wakes the window's thread until the user
  // acts (here one timer, which presses Continue after a second). The few
  // wake-ups allowed are the pause's own events; waiting in slices of 10 ms
  // wakes it about a hundred times.
  void aPausedCopySleeps() {
    Settings.CopyAutoClose = false;
    Settings.CopyBufferCount = 100;
    Settings.CopyBufferSizeIndex = 0;
    Write("L/big", std::string(2 << 20, 'x'));
    MainWindow main;
    FolderWindows windows(&main);
    Open(main, windows);
    CopyDialog& copy = *windows.Copy;
    SelectOnly(1, "big");
    int phase = 0;
    int wakeUps = -1;
    std::unique_ptr<WakeUpCount> count;
    QTimer poll;  // at every turn of the event loop: it catches the short copy running
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
      if (auto* keep = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
        keep->AnswerNoButton->click();
      } else if (phase == 0 && copy.isVisible() && copy.State() == cstIdle) {
        copy.OkButton->click();
        phase = 1;
      } else if (phase == 1 && copy.State() == cstRunning) {
        copy.PauseButton->click();
        phase = 2;
      } else if (phase == 2 && copy.windowTitle().contains("Paused")) {
        // From here only the timer below may wake the thread.
        poll.stop();
        phase = 3;
        count = std::make_unique<WakeUpCount>();
        QTimer::singleShot(1000, &copy, [&] {
          wakeUps = count->Count;
          count.reset();
          copy.PauseButton->click();
          poll.start();
        });
      } else if (phase == 3 && copy.State() == cstStopped) {
        copy.CancelButton->click();
      }
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, this, [&] {
      copy.Run().Cancel();
      copy.Run().Cancel();
    });
    stuck.start(kStuckWaitMs);
    poll.start();
    main.CopySelectedFiles();
    poll.stop();
    QVERIFY(stuck.isActive());
    QCOMPARE(phase, 3);
    QVERIFY2(wakeUps >= 0 && wakeUps <= 10, std::to_string(wakeUps).c_str());
    QCOMPARE(Read("R/big").size(), std::size_t(2 << 20));
  }

  // A paused folder compare ends on every way out; only Continue finishes
  // the run, every other way cancels it.
  void comparePauseEndsOnEveryWayOut() {
    for (int i = 0; i < 40; ++i) {
      Write("L/f" + std::to_string(i), std::string(1000, 'a'));
      Write("R/f" + std::to_string(i), std::string(1000, 'a'));
    }
    for (const PauseWay& way : PauseWaysOut()) {
      MainWindow main;
      FolderWindows windows(&main);
      main.show();
      windows.Logs.SetLogFileBase((Root_ / "log").string());
      windows.Attach(main);
      FolderCompareDialog& dialog = *windows.CompareDialog;
      dialog.PumpEveryMs = 0;  // the test looks between every two files
      int phase = 0;
      int filesWhenPaused = -1;
      const bool ended = EndsInTimeStepping(
          [&] { main.RunFolderCompare(1, -1); },
          [&] {
            // Start once the pre-scan has listed the folders.
            if (phase == 0 && dialog.isVisible() && FolderCompareState == cfsWaiting &&
                dialog.Run() && dialog.Run()->PreScanFlags().Done) {
              dialog.OkButton->click();
              phase = 1;
            } else if (phase == 1 && FolderCompareState == cfsRunning &&
                       dialog.PauseButton->isVisible()) {
              dialog.PauseButton->click();
              phase = 2;
            } else if (phase == 2 && dialog.TotalProgressBar->property("paused").toBool()) {
              filesWhenPaused = dialog.Run()->Counters().FilesL;
              way.End(dialog, dialog.PauseButton, dialog.CancelButton, main);
              phase = 3;
              return true;
            } else if (phase == 3 && dialog.isVisible() && FolderCompareState == cfsCancel) {
              dialog.CancelButton->click();  // Close after the run
            }
            return false;
          },
          [&] { dialog.CancelClicked(); });
      QVERIFY2(ended, way.Name);
      QVERIFY2(!dialog.isVisible(), way.Name);
      QCOMPARE(int(FolderCompareState), int(cfsIdle));
      if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), way.Name);
      QVERIFY2(filesWhenPaused >= 0 && filesWhenPaused < 42, way.Name);
      const int files = dialog.Run()->Counters().FilesL;
      if (way.Continues)
        QVERIFY2(files == 42, qPrintable(QString("%1: %2").arg(way.Name).arg(files)));
      else
        QVERIFY2(files <= filesWhenPaused + 1,
                 qPrintable(QString("%1: %2").arg(way.Name).arg(files)));
    }
  }

  // Start before the pre-scan's end: the run waits for the walk, and every
  // way out ends that wait and stops the walk, which the canceled compare
  // has no use for.
  void preScanWaitEndsOnEveryWayOut() {
    for (int i = 0; i < 40; ++i) Write("L/f" + std::to_string(i), "a");
    const int entries = 42;
    // Also hidden by the main window as it closes (FolderWindows::CloseCompare).
    std::vector<Way> ways = WaysOut();
    ways.push_back({"hidden", [](QDialog& d, QPushButton*, QWidget&) { d.hide(); }});
    for (const Way& way : ways) {
      MainWindow main;
      FolderWindows windows(&main);
      main.show();
      windows.Logs.SetLogFileBase((Root_ / "log").string());
      windows.Attach(main);
      FolderCompareDialog& dialog = *windows.CompareDialog;
      // The walk's pacing flag: 100 ms an entry, time enough to act during it.
      auto flags = [&]() -> PreScanStatus& {
        return const_cast<PreScanStatus&>(dialog.Run()->PreScanFlags());
      };
      int phase = 0;
      const bool ended = EndsInTime(
          [&] { main.RunFolderCompare(1, -1); },
          [&] {
            if (phase == 0 && dialog.isVisible() && FolderCompareState == cfsWaiting &&
                dialog.Run() && flags().Done && !flags().Running) {
              flags().SlowDown = true;
              dialog.StopPreScan();  // a new walk, at the slow pace
              phase = 1;
            } else if (phase == 1 && flags().Running && dialog.OkButton->isEnabled()) {
              dialog.OkButton->click();
              phase = 2;
            } else if (phase == 2 && dialog.ScanFileLabel->text().contains("still running")) {
              way.End(dialog, dialog.CancelButton, main);
              return true;
            }
            return false;
          },
          [&] {
            flags().StopRequested = true;
            dialog.CancelClicked();
          });
      flags().SlowDown = false;
      QVERIFY2(ended, way.Name);
      QVERIFY2(!dialog.isVisible(), way.Name);
      QCOMPARE(int(FolderCompareState), int(cfsIdle));
      if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), way.Name);
      QVERIFY2(!flags().Running, way.Name);
      QVERIFY2(flags().FileCount < entries,
               qPrintable(QString("%1: %2").arg(way.Name).arg(flags().FileCount.load())));
    }
  }

  // The message boxes and the folder picker of the folder windows, opened as
  // the user meets them, end on every way out; the call that asked returns,
  // the window it was asked over takes input again and nothing is changed.
  void folderMessagesEndOnEveryWayOut() {
    struct Opener {
      const char* Name;
      std::function<void()> Setup;
      std::function<void(MainWindow&)> Run;
      // Acts towards the box until it is up.
      std::function<void(MainWindow&, FolderWindows&)> Drive;
      // The window the box was asked over (null: the main window).
      std::function<QWidget*(FolderWindows&)> Owner;
      // Ends the owner once the box is gone; true when done.
      std::function<bool(FolderWindows&)> Finish;
      // Nothing was changed.
      std::function<bool(FolderWindows&)> Kept;
      // Whether a box that comes up is the one ended here (Drive answers others).
      std::function<bool(QDialog&)> Asks = [](QDialog&) { return true; };
    };
    QString leftBefore;
    int clicks = 0;
    // The compare dialog with the pair list ticked, and `button` pressed on
    // it; the pair list shown must stay as it was.
    auto pairListOpener = [&](
                              const char* name, std::function<void()> setup,
                              std::function<QAbstractButton*(FolderCompareDialog&)> button,
                              std::function<bool(QDialog&)> asks = [](QDialog&) { return true; }) {
      return Opener{name,
                    std::move(setup),
                    [](MainWindow& m) { m.RunFolderCompare(1, -1); },
                    [&, button](MainWindow&, FolderWindows& w) {
                      FolderCompareDialog& d = *w.CompareDialog;
                      if (clicks == 0 && d.isVisible() && FolderCompareState == cfsWaiting) {
                        d.UsePairListCheck->click();
                        leftBefore = d.PairListCombo->currentText();
                        ++clicks;
                        Later(button(d));
                      }
                    },
                    [](FolderWindows& w) { return static_cast<QWidget*>(w.CompareDialog.get()); },
                    [](FolderWindows& w) {
                      w.CompareDialog->CancelButton->click();
                      return true;
                    },
                    [&](FolderWindows& w) {
                      return w.CompareDialog->PairListCombo->currentText() == leftBefore;
                    },
                    std::move(asks)};
    };
    const std::vector<Opener> openers = {
        {"Browse Folder", [] {}, [](MainWindow& m) { m.RunFolderCompare(1, -1); },
         [&](MainWindow&, FolderWindows& w) {
           if (clicks == 0 && w.CompareDialog->isVisible() && FolderCompareState == cfsWaiting) {
             leftBefore = w.CompareDialog->LeftFolderCombo->currentText();
             ++clicks;
             Later(w.CompareDialog->BrowseLeftButton);
           }
         },
         [](FolderWindows& w) { return static_cast<QWidget*>(w.CompareDialog.get()); },
         [](FolderWindows& w) {
           w.CompareDialog->CancelButton->click();
           return true;
         },
         [&](FolderWindows& w) {
           return w.CompareDialog->LeftFolderCombo->currentText() == leftBefore;
         }},
        {"the delete list's warning", [] { ffSetTrashFunction(&TrashFailing); },
         [](MainWindow& m) { m.DeleteFilesOrClosePair(); },
         [&](MainWindow&, FolderWindows& w) {
           DeleteListDialog& list = *w.DeleteListWindow;
           if (clicks == 0 && list.isVisible() && list.State != 0) {
             ++clicks;
             Later(list.ToTrashButton);
           }
         },
         [](FolderWindows& w) { return static_cast<QWidget*>(w.DeleteListWindow.get()); },
         [](FolderWindows& w) {
           if (w.DeleteListWindow->State != 4) return false;
           w.DeleteListWindow->AnswerNoButton->click();  // Close
           return true;
         },
         [this](FolderWindows&) { return fs::exists(Root_ / "L/a.txt"); }},
        // Without the delete list the main window asks itself.
        {"the trash question", [] {}, [](MainWindow& m) { m.DeleteFilesOrClosePair(); },
         [](MainWindow&, FolderWindows&) {}, [](FolderWindows&) { return nullptr; },
         [](FolderWindows&) { return true; },
         [this](FolderWindows&) { return fs::exists(Root_ / "L/a.txt"); }},
        // Yes to the trash question, and the trash refuses the file.
        {"Could not delete", [] { ffSetTrashFunction(&TrashFailing); },
         [](MainWindow& m) { m.DeleteFilesOrClosePair(); },
         [&](MainWindow&, FolderWindows&) {
           auto* question = qobject_cast<QMessageBox*>(OpenBox());
           if (clicks == 0 && question && question->text().contains("to the trash?")) {
             ++clicks;
             Later(question->button(QMessageBox::Yes));
           }
         },
         [](FolderWindows&) { return nullptr; }, [](FolderWindows&) { return true; },
         [this](FolderWindows&) { return fs::exists(Root_ / "L/a.txt"); },
         [](QDialog& box) {
           auto* warning = qobject_cast<QMessageBox*>(&box);
           return warning && warning->text().startsWith("Could not delete:");
         }},
        pairListOpener(
            "Select a Folder Pair List", [] {},
            [](FolderCompareDialog& d) { return d.BrowseLeftButton; }),
        // Edit, with an editor that cannot be started.
        pairListOpener(
            "the pair list editor's warning",
            [] { Settings.ExternalEditor = "/nonexistent/editor"; },
            [](FolderCompareDialog& d) { return d.EditPairListButton; },
            [](QDialog& box) {
              auto* warning = qobject_cast<QMessageBox*>(&box);
              return warning && warning->text().startsWith("Could not start /nonexistent/editor");
            }),
    };
    const std::string editorBefore = Settings.ExternalEditor;
    for (const Opener& opener : openers) {
      for (const Way& way : WaysOut()) {
        const QString name = QString("%1, %2").arg(opener.Name, way.Name);
        const bool parentCloses = QString(way.Name) == "parent closing";
        Write("R/a.txt", "rite");
        // The pair list ticked in one row is stored: each row starts afresh.
        ResetFolderRunSettings(Dir("L"), Dir("R"));
        opener.Setup();
        MainWindow main;
        FolderWindows windows(&main);
        Open(main, windows);
        if (QString(opener.Name) == "the trash question" ||
            QString(opener.Name) == "Could not delete")
          main.UseFolderWindows(nullptr);
        SelectOnly(1, "a.txt");
        clicks = 0;
        QPointer<QDialog> box;
        bool tookInput = false;
        int phase = 0;
        const bool ended = EndsInTimeStepping(
            [&] { opener.Run(main); },
            [&] {
              if (phase == 0) {
                if (QDialog* open = OpenBox(); open && opener.Asks(*open)) {
                  box = open;
                  phase = 1;
                  way.End(*open, DecliningButton(*open), main);
                  return true;
                }
                opener.Drive(main, windows);
              } else if (phase == 1 && (!box || !box->isVisible()) && !parentCloses) {
                QWidget* owner = opener.Owner(windows);
                tookInput = owner ? owner->isVisible() && owner->isEnabled() &&
                                        QApplication::activeModalWidget() == owner
                                  : QApplication::activeModalWidget() == nullptr;
                phase = 2;
              } else if (phase == 2 && opener.Finish(windows)) {
                phase = 3;
              }
              return false;
            },
            [&] {
              if (box) box->done(QDialog::Rejected);
              if (QWidget* owner = opener.Owner(windows)) owner->hide();
              windows.Copy->Run().CopyState = cstIdle;
              windows.DeleteListWindow->State = 0;
              windows.CompareDialog->CancelClicked();
            });
        // A box over the main window ends the call with it.
        if (!opener.Owner(windows))
          tookInput = main.isEnabled() && QApplication::activeModalWidget() == nullptr;
        ffSetTrashFunction(&TrashByRemoving);
        Settings.ExternalEditor = editorBefore;
        QVERIFY2(ended, qPrintable(name));
        QVERIFY2(!box || !box->isVisible(), qPrintable(name));
        QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
        if (!parentCloses) QVERIFY2(tookInput, qPrintable(name));
        if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        QVERIFY2(opener.Kept(windows), qPrintable(name));
      }
    }
  }

  // The error question of a full disk starts on its own default each time,
  // whatever was clicked the time before: "Yes" to retry, "No" to keeping a
  // partly copied file.
  void errorQuestionKeepsItsDefault() {
    ErrorDialog question;
    ErrorQuestion q;
    q.FileName = Dir("dst/f.txt");
    q.ErrorText = "Write Error 112: There is not enough space on the disk.";
    q.ShowAllButtons = true;
    for (QPushButton* clicked : {question.AnswerNoToAllButton, question.AnswerNoButton}) {
      QTimer::singleShot(0, &question, [clicked] { QTest::mouseClick(clicked, Qt::LeftButton); });
      question.Ask(q);
      for (auto [kind, answer] : {std::pair{qkRetry, edYes}, std::pair{qkKeepPartly, edNo}}) {
        q.Kind = kind;
        QTimer::singleShot(0, &question, [&question] {
          QTest::keyClick(question.focusWidget() ? question.focusWidget() : &question,
                          Qt::Key_Return);
        });
        QCOMPARE(int(question.Ask(q)), int(answer));
      }
    }
  }

  // The copy dialog and its graph stay in front of the main window they
  // block: they belong to it, and it takes no clicks while they are open.
  void copyDialogStaysInFrontOfTheMainWindow() {
    Settings.CopyAutoClose = false;
    Settings.CopyShowGraph = true;
    Settings.CopyOverwrite = true;
    MainWindow main;
    FolderWindows windows(&main);
    Open(main, windows);
    CopyDialog& copy = *windows.Copy;
    SelectOnly(1, "a.txt");
    bool owned = false, graphOwned = false, blocking = false;
    const bool ended = EndsInTime(
        [&] { main.CopySelectedFiles(); },
        [&] {
          if (!copy.isVisible() || !copy.Graph() || !copy.Graph()->isVisible()) return false;
          owned = copy.windowHandle()->transientParent() == main.windowHandle();
          graphOwned = copy.Graph()->windowHandle()->transientParent() == copy.windowHandle();
          blocking =
              QApplication::activeModalWidget() == &copy && copy.windowModality() != Qt::NonModal;
          copy.CancelButton->click();
          return true;
        },
        [&] {
          copy.Run().CopyState = cstIdle;
          copy.hide();
        });
    QVERIFY(ended);
    QVERIFY(owned);
    QVERIFY(graphOwned);
    QVERIFY(blocking);
  }

  void compareDialogStaysInFrontOfTheMainWindow() {
    MainWindow main;
    FolderWindows windows(&main);
    Open(main, windows);
    FolderCompareDialog& dialog = *windows.CompareDialog;
    bool owned = false, blocking = false;
    const bool ended =
        EndsInTime([&] { main.RunFolderCompare(1, -1); },
                   [&] {
                     if (!dialog.isVisible()) return false;
                     owned = dialog.windowHandle()->transientParent() == main.windowHandle();
                     blocking = QApplication::activeModalWidget() == &dialog &&
                                dialog.windowModality() != Qt::NonModal;
                     dialog.CancelButton->click();
                     return true;
                   },
                   [&] { dialog.CancelClicked(); });
    QVERIFY(ended);
    QVERIFY(owned);
    QVERIFY(blocking);
  }

  // The questions inside a run: each way out ends the question; all but a
  // button answer cancel.
  void questionsEndOnEveryWayOut() {
    Write("dst/f.txt", "old");
    Write("src/f.txt", "new");
    ErrorQuestion full;
    full.FileName = Dir("dst/f.txt");
    full.ErrorText = "Write Error 112: There is not enough space on the disk.";
    full.ShowAllButtons = true;
    for (const Way& way : WaysOut()) {
      const bool button = QString(way.Name) == "button";
      // Asks through the question dialog made by `make` over a shown owner;
      // a question left open is freed after 10 s and counts as stuck.
      auto ask = [&](auto make, auto question, int expected) {
        QDialog owner;
        owner.show();
        auto dialog = make(owner);
        bool stuck = false;
        QTimer::singleShot(50, dialog.get(),
                           [&] { way.End(*dialog, dialog->AnswerNoButton, owner); });
        QTimer::singleShot(10000, dialog.get(), [&] {
          stuck = dialog->isVisible();
          dialog->done(0);
        });
        const int answer = question(*dialog);
        QVERIFY2(!stuck, way.Name);
        QCOMPARE(answer, expected);
      };
      ask([](QWidget& o) { return std::make_unique<FileDeleteDialog>(&o); },
          [&](FileDeleteDialog& d) { return int(d.Ask(Dir("dst/f.txt"), dkWriteProtected)); },
          button ? edNo : edCancelAll);
      ask([](QWidget& o) { return std::make_unique<FileReplaceDialog>(&o); },
          [&](FileReplaceDialog& d) { return int(d.Execute(Dir("dst"), Dir("src"), 0, "f.txt")); },
          button ? raNo : raCancel);
      ask([](QWidget& o) { return std::make_unique<ErrorDialog>(&o); },
          [&](ErrorDialog& d) { return int(d.Ask(full)); }, button ? edNo : edCancelAll);
    }
  }
};

QTEST_MAIN(TstDialogWaits)
#include "tst_DialogWaits.moc"
