// The questions a folder compare or a copy asks on its way, each ended every
// way a user can: "Continue anyway?" when Start finds the right folder
// missing, and the copy's replace question. The call that asked returns, the
// window the question stood over takes input again, and no file is touched
// that the answer did not allow.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "DecliningButton.h"
#include "FolderRunSettings.h"
#include "ScratchRoot.h"
#include "WaitDriver.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/FileReplaceDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

namespace fs = std::filesystem;

class TstRunQuestionExits : public QObject, private ScratchRoot {
  Q_OBJECT

  void Show(MainWindow& main, FolderWindows& windows) {
    main.show();
    windows.Logs.SetLogFileBase(Dir("log"));
    windows.Attach(main);
  }

  // The names in a folder, temporary files of a copy too.
  std::set<std::string> Names(const std::string& rel) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Root_ / rel))
      names.insert(e.path().filename().string());
    return names;
  }

  // Whether `owner` is the window the user works in again, and takes a real
  // click: a window still blocked by a question drops it.
  static bool TakesClick(QWidget& owner, QPushButton* button) {
    if (!owner.isVisible() || !owner.isEnabled() || QApplication::activeModalWidget() != &owner)
      return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
  }

 private slots:
  void init() {
    MakeRoot("tarvik_runquestions_");
    Write("L/a.txt", "left");
    Write("L/b.txt", "one");
    Write("R/a.txt", "rite");
    ResetFolderRunSettings(Dir("L"), Dir("R"));
  }
  void cleanup() {
    InitViewData();
    RemoveRoot();
  }

  // Start with the right folder missing asks "Continue anyway?". Yes runs
  // the compare with an empty right side; No, Esc and the close box leave
  // the dialog waiting for Start again; the main window closing ends it all.
  void continueAnywayEndsOnEveryWayOut() {
    Settings.RightFolderHistory[0] = Dir("nowhere");
    Settings.FolderAutoCloseDialog = false;  // the run's end waits for Close
    std::vector<Way> ways = WaysOut();
    ways.insert(ways.begin(), {"Yes", [](QDialog& d, QPushButton*, QWidget&) {
                                 static_cast<QMessageBox&>(d).button(QMessageBox::Yes)->click();
                               }});
    for (const Way& way : ways) {
      const QString name = way.Name;
      const bool yes = name == "Yes";
      const bool parentCloses = name == "parent closing";
      MainWindow main;
      FolderWindows windows(&main);
      Show(main, windows);
      FolderCompareDialog& dialog = *windows.CompareDialog;
      QPointer<QDialog> box;
      QString asked;
      bool tookInput = false;
      int phase = 0;
      const bool ended = DriveWait(
          [&] { main.RunFolderCompare(1, -1); },
          [&] {
            if (phase == 0 && dialog.isVisible() && FolderCompareState == cfsWaiting &&
                dialog.Run() && dialog.Run()->PreScanFlags().Done && dialog.OkButton->isEnabled()) {
              // Pressed from a turn of its own: the question waits in a loop
              // of its own, where this step must come again to answer it.
              Later(dialog.OkButton);
              phase = 1;
            } else if (phase == 1) {
              if (QDialog* open = OpenBox()) {
                box = open;
                asked = static_cast<QMessageBox*>(open)->text();
                phase = 2;
                way.End(*open, DecliningButton(*open), main);
                return true;
              }
            } else if (phase == 2 && (!box || !box->isVisible()) && !parentCloses) {
              // Yes: the run ends and waits for Close; else Start waits again.
              const bool runEnded =
                  FolderCompareState == cfsCancel && dialog.OkButton->text() == "Close";
              if (yes ? runEnded : FolderCompareState == cfsWaiting) {
                tookInput = TakesClick(dialog, yes ? dialog.OkButton : dialog.CancelButton);
                phase = 3;
              }
            }
            return false;
          },
          [&] {
            if (box) box->done(QDialog::Rejected);
            dialog.CancelClicked();
            dialog.CancelClicked();
          },
          true);
      QVERIFY2(ended, qPrintable(name));
      QVERIFY2(asked.contains("Continue anyway?"), qPrintable(name + ": " + asked));
      QVERIFY2(!box || !box->isVisible(), qPrintable(name));
      QVERIFY2(!dialog.isVisible(), qPrintable(name));
      QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
      QCOMPARE(int(FolderCompareState), int(cfsIdle));
      if (!parentCloses) QVERIFY2(tookInput, qPrintable(name));
      if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
      // Only Yes compares, every left file alone.
      QVERIFY2(dialog.Run()->Counters().FilesL == (yes ? 2 : 0), qPrintable(name));
      QVERIFY2(!yes || !dialog.Run()->RightFolderOK(), qPrintable(name));
      QVERIFY2(Read("L/a.txt") == "left" && Read("L/b.txt") == "one", qPrintable(name));
      QVERIFY2(!fs::exists(Root_ / "nowhere"), qPrintable(name));
    }
  }

  // The replace question inside a running copy of a.txt (present on the
  // right) and b.txt (new there). No skips a.txt and the copy goes on;
  // Cancel, Esc, the close box and the main window closing cancel it. The
  // right a.txt stays byte for byte, and no partial file is left.
  void replaceQuestionEndsOnEveryWayOut() {
    Settings.CopyAutoClose = false;  // the copy's end waits for Close
    Settings.CopyOverwrite = false;
    std::vector<Way> ways = WaysOut();
    ways.insert(ways.begin() + 1, {"Cancel", [](QDialog& d, QPushButton*, QWidget&) {
                                     static_cast<FileReplaceDialog&>(d).CancelButton->click();
                                   }});
    for (const Way& way : ways) {
      const QString name = way.Name;
      const bool goesOn = name == "button";
      const bool parentCloses = name == "parent closing";
      fs::remove(Root_ / "R/b.txt");
      MainWindow main;
      FolderWindows windows(&main);
      Show(main, windows);
      QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
      ClearSelection(1);
      ClearSelection(2);
      for (const char* file : {"a.txt", "b.txt"}) {
        const int row = FolderRowOf(1, file);
        QVERIFY2(row >= 0, file);
        SetRowSelected(1, row, true);
      }
      CopyDialog& copy = *windows.Copy;
      QPointer<FileReplaceDialog> question;
      QString asked;
      bool tookInput = false;
      int phase = 0;
      const bool ended = DriveWait(
          [&] { main.CopySelectedFiles(); },
          [&] {
            if (phase == 0 && copy.isVisible() && copy.State() == cstIdle) {
              copy.OkButton->click();
              phase = 1;
            } else if (phase == 1) {
              auto* open = qobject_cast<FileReplaceDialog*>(QApplication::activeModalWidget());
              if (open && open->isVisible()) {
                question = open;
                asked = open->FileNameText->text();
                phase = 2;
                way.End(*open, open->AnswerNoButton, main);
                return true;
              }
            } else if (phase == 2 && (!question || !question->isVisible()) && !parentCloses &&
                       copy.State() == cstStopped && copy.CancelButton->text() == "Close") {
              // The run has ended (a cancel stops it before its end).
              tookInput = TakesClick(copy, copy.CancelButton);
              phase = 3;
            }
            return false;
          },
          [&] {
            if (question) question->done(QDialog::Rejected);
            copy.Run().Cancel();
            copy.Run().Cancel();
            copy.hide();
          },
          true);
      QVERIFY2(ended, qPrintable(name));
      QCOMPARE(asked, QString("a.txt"));
      QVERIFY2(!question || !question->isVisible(), qPrintable(name));
      QVERIFY2(!copy.isVisible(), qPrintable(name));
      QVERIFY2(copy.Graph() == nullptr, qPrintable(name));
      QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
      if (!parentCloses) QVERIFY2(tookInput, qPrintable(name));
      if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
      QVERIFY2(Read("R/a.txt") == "rite", qPrintable(name));
      QVERIFY2(!goesOn || Read("R/b.txt") == "one", qPrintable(name));
      const std::set<std::string> left =
          goesOn ? std::set<std::string>{"a.txt", "b.txt"} : std::set<std::string>{"a.txt"};
      QVERIFY2(Names("R") == left, qPrintable(name));
    }
  }

  // While either question stands, the window's thread sleeps: nothing wakes
  // it until the user answers (here one timer, which declines a second
  // later). A wait that polled in slices of 10 ms would wake it about a
  // hundred times, a display timer left running ten times.
  void anOpenQuestionSleeps() {
    struct Asker {
      const char* Name;
      std::function<void()> Setup;
      std::function<void(MainWindow&, FolderWindows&)> Run;
      // Acts towards the question; the question once it stands.
      std::function<void(FolderWindows&)> Bring;
      std::function<QDialog*()> Question;
      std::function<void(QDialog&)> Decline;
      // Ends what the question was asked in, once it is gone.
      std::function<void(FolderWindows&)> Finish;
    };
    bool pressed = false;
    const std::vector<Asker> askers = {
        {"Continue anyway?", [this] { Settings.RightFolderHistory[0] = Dir("nowhere"); },
         [](MainWindow& m, FolderWindows&) { m.RunFolderCompare(1, -1); },
         // Start once the dialog shows the pre-scan's end: until then its
         // figures update and its panel pulses.
         [&pressed](FolderWindows& w) {
           FolderCompareDialog& d = *w.CompareDialog;
           if (!pressed && d.isVisible() && FolderCompareState == cfsWaiting && d.Run() &&
               d.Run()->PreScanFlags().Done && !d.DisplayUpdateTimer.isActive() &&
               d.OkButton->isEnabled()) {
             pressed = true;
             Later(d.OkButton);
           }
         },
         [] { return OpenBox(); }, [](QDialog& d) { DecliningButton(d)->click(); },
         [](FolderWindows& w) {
           if (FolderCompareState == cfsWaiting) w.CompareDialog->CancelButton->click();
         }},
        // The present file older than the new one: the question does not
        // blink its warning.
        {"replace question",
         [this] {
           Settings.CopyOverwrite = false;
           Settings.CopyAutoClose = true;
           fs::last_write_time(Root_ / "R/a.txt",
                               fs::last_write_time(Root_ / "L/a.txt") - std::chrono::hours(1));
         },
         [](MainWindow& m, FolderWindows& w) {
           QVERIFY(w.CompareDialog->CompareFolders(0, -1));
           ClearSelection(1);
           ClearSelection(2);
           SetRowSelected(1, FolderRowOf(1, "a.txt"), true);
           m.CopySelectedFiles();
         },
         [](FolderWindows& w) {
           if (w.Copy->isVisible() && w.Copy->State() == cstIdle) w.Copy->OkButton->click();
         },
         [] { return qobject_cast<FileReplaceDialog*>(QApplication::activeModalWidget()); },
         [](QDialog& d) { static_cast<FileReplaceDialog&>(d).AnswerNoButton->click(); },
         [](FolderWindows&) {}},
    };
    for (const Asker& asker : askers) {
      ResetFolderRunSettings(Dir("L"), Dir("R"));
      asker.Setup();
      pressed = false;
      MainWindow main;
      FolderWindows windows(&main);
      Show(main, windows);
      int wakeUps = -1;
      bool asked = false;
      std::unique_ptr<WakeUpCount> count;
      QTimer poll;
      poll.setInterval(10);
      connect(&poll, &QTimer::timeout, this, [&] {
        if (asked) return asker.Finish(windows);
        QDialog* question = asker.Question();
        if (!question || !question->isVisible()) return asker.Bring(windows);
        // Once the question has drawn itself and taken the focus (a loaded
        // machine delivers that late), only the timers below may wake the
        // thread.
        asked = true;
        poll.stop();
        QTimer::singleShot(500, question, [&, question] {
          count = std::make_unique<WakeUpCount>();
          QTimer::singleShot(1000, question, [&, question] {
            wakeUps = count->Count;
            count.reset();
            asker.Decline(*question);
            poll.start();
          });
        });
      });
      QTimer stuck;
      stuck.setSingleShot(true);
      connect(&stuck, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        windows.CompareDialog->CancelClicked();
        windows.Copy->Run().Cancel();
        windows.Copy->Run().Cancel();
      });
      stuck.start(kStuckWaitMs);
      poll.start();
      asker.Run(main, windows);
      poll.stop();
      QVERIFY2(stuck.isActive(), asker.Name);
      QVERIFY2(asked, asker.Name);
      QVERIFY2(wakeUps >= 0 && wakeUps <= 5,
               qPrintable(QString("%1: %2").arg(asker.Name).arg(wakeUps)));
      QVERIFY2(!windows.CompareDialog->isVisible() && !windows.Copy->isVisible(), asker.Name);
    }
  }
};

QTEST_MAIN(TstRunQuestionExits)
#include "tst_RunQuestionExits.moc"
