// The boxes that come up inside a folder compare or a copy, made to come by
// what brings them to a user (a file that may not be read, a read that
// fails, a folder gone before Start, a log that cannot be written, memory
// that runs out), each end on every way out: the run that asked goes on or
// ends as the answer means, the window it was asked over takes input again,
// and no file is touched.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "FaultIo.h"
#include "FolderRunSettings.h"
#include "ScratchRoot.h"
#include "WaitLimit.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

#if defined(__SANITIZE_ADDRESS__)
// The copy's memory test runs the process out of address space on purpose:
// the sanitizer's allocator must then answer null, as the C library's does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace fs = std::filesystem;

namespace {

// Clicks `button` once this turn of the event loop is over: a question it
// opens waits in a loop of its own, where the caller's timer could not come
// again to answer it.
void Later(QPushButton* button) {
  QTimer::singleShot(0, button, [button] { button->click(); });
}

struct Way {
  const char* Name;
  bool GoesOn;  // the run carries on after it (else it ends)
  std::function<void(QDialog& box, QWidget& main)> End;
};

// The window is open and takes input: no other window is modal over it.
bool TakesInput(const QWidget& window) {
  return window.isVisible() && window.isEnabled() && QApplication::activeModalWidget() == &window;
}

void Press(QDialog& box, const QString& text) {
  for (QPushButton* b : box.findChildren<QPushButton*>())
    if (b->isVisible() && b->isEnabled() && b->text().remove('&').trimmed() == text) {
      b->click();
      return;
    }
  QFAIL(qPrintable("no button " + text));
}

// The ways out of a box; `button` is the one a user ends it with.
std::vector<Way> WaysOut(const char* button, bool buttonGoesOn) {
  return {
      {button, buttonGoesOn, [button](QDialog& b, QWidget&) { Press(b, button); }},
      {"Esc", false, [](QDialog& b, QWidget&) { QTest::keyClick(&b, Qt::Key_Escape); }},
      {"close box", false, [](QDialog& b, QWidget&) { b.close(); }},
      {"parent closing", false, [](QDialog&, QWidget& main) { main.close(); }},
  };
}

// Takes from this thread, while it lives, the right to read and search any
// file whatever its permission bits, as an ordinary user is without it: a
// file that may not be read then cannot be opened, also by root. (Only the
// window's thread, which opens the files of a compare, is concerned.)
class WithoutReadRight {
 public:
  WithoutReadRight() {
    if (::syscall(SYS_capget, &Header_, Old_) != 0) return;
    __user_cap_data_struct now[2] = {Old_[0], Old_[1]};
    now[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    Set_ = ::syscall(SYS_capset, &Header_, now) == 0;
  }
  ~WithoutReadRight() {
    if (Set_) ::syscall(SYS_capset, &Header_, Old_);
  }
  WithoutReadRight(const WithoutReadRight&) = delete;
  WithoutReadRight& operator=(const WithoutReadRight&) = delete;

 private:
  __user_cap_header_struct Header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Old_[2]{};
  bool Set_ = false;
};

// Block reads of a file whose path ends with `tail` fail as a bad disk
// makes them fail (EIO), through the file layer's own system calls.
class FailingReads : public ISystemIo {
 public:
  explicit FailingReads(std::string tail) : Tail_(std::move(tail)), Installed_(*this) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (faultio::OpenOn(fd, Tail_)) {
      errno = EIO;
      return -1;
    }
    return ISystemIo::PRead(fd, buf, count, offset);
  }

 private:
  std::string Tail_;
  faultio::Installed Installed_;
};

// Limits the process's address space to what it holds now plus `room`
// while it lives, so that a large allocation fails.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t room) {
    ::getrlimit(RLIMIT_AS, &Old_);
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit limit = Old_;
    limit.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + room;
    Set_ = pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() {
    if (Set_) ::setrlimit(RLIMIT_AS, &Old_);
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool Set() const { return Set_; }

 private:
  rlimit Old_{};
  bool Set_ = false;
};

}  // namespace

class TstRunMessages : public QObject, private ScratchRoot {
  Q_OBJECT

  // Runs `call`, which returns when its dialog has ended, while `step` is
  // called at every turn of the event loop (also inside the boxes' own
  // loops). A call still running after kStuckWaitMs is freed by `unstick`,
  // with any box that comes up meanwhile, and counts as stuck: false.
  bool EndsInTime(const std::function<void()>& call, const std::function<void()>& step,
                  const std::function<void()>& unstick) {
    bool stuck = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
      if (stuck || clock.elapsed() > kStuckWaitMs) {
        if (!stuck) unstick();
        stuck = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
      step();
    });
    poll.start();
    call();
    poll.stop();
    return !stuck;
  }

  void Open(MainWindow& main, FolderWindows& windows) {
    main.show();
    windows.Logs.SetLogFileBase((Root_ / "log").string());
    windows.Attach(main);
  }

  // Every file below the scratch folder (log files aside) with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Root_)) {
      const std::string rel = fs::relative(e.path(), Root_).string();
      if (rel.rfind("log", 0) == 0) continue;
      files[rel] =
          e.is_regular_file() ? Read(rel) : std::string(e.is_directory() ? "<dir>" : "<other>");
    }
    return files;
  }

  // Both sides hold a (differing by side) and b0 .. b9 (equal).
  void WriteTrees(const std::string& left, const std::string& right) {
    fs::remove_all(Root_ / "L");
    fs::remove_all(Root_ / "R");
    Write("L/a", left);
    Write("R/a", right);
    for (const char* side : {"L", "R"})
      for (int i = 0; i < 10; ++i) Write(std::string(side) + "/b" + std::to_string(i), "same");
  }

  // The names in the scratch folder that begin with "log".
  std::set<std::string> LogNames() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(Root_)) {
      const std::string rel = fs::relative(e.path(), Root_).string();
      if (rel.rfind("log", 0) == 0) names.insert(rel);
    }
    return names;
  }

 private slots:
  void init() {
    MakeRoot("tarvik_runmessages_");
    ResetFolderRunSettings(Dir("L"), Dir("R"));
    Settings.FolderAutoCloseDialog = false;
  }
  void cleanup() {
    InitViewData();
    RemoveRoot();
  }

  // The retry question of a run, for a left file that cannot be opened or
  // read, or a listed folder gone before Start: No lets the run go on with
  // the next files, every other way out cancels it where it asked.
  void compareRetryQuestionEndsOnEveryWayOut() {
    struct Fault {
      const char* Name;
      bool List;                    // the folders come from a folder pair list
      std::function<bool()> Break;  // once the pre-scan has listed the trees
      // What stands from Start on (the rights the run has, its system
      // calls).
      std::function<std::shared_ptr<void>()> During;
      const char* Asked;   // the question begins with it
      const char* Names;   // and names the path that ends with it
      int FilesWhenEnded;  // compared before the run ended at the question
    };
    const auto nothing = [] { return std::shared_ptr<void>(); };
    const std::vector<Fault> faults = {
        {"a file that may not be read", false,
         [this] {
           fs::permissions(Root_ / "L/a", fs::perms::none);
           return true;
         },
         [] { return std::make_shared<WithoutReadRight>(); }, "Open", "/L/a", 1},
        {"a read that fails", false, [] { return true; },
         [] { return std::make_shared<FailingReads>("/L/a"); }, "Read", "/L/a", 1},
        // Listed, then gone before Start: looked for as the run begins.
        {"a listed folder that vanished", true, [this] { return fs::remove_all(Root_ / "R") > 0; },
         nothing, "CheckDir", "/R/", 0},
    };
    Settings.RetryCount = 1;
    Write("list.fpl", Dir("L") + "/*  " + Dir("R") + "  +s\n");
    Settings.PairListHistory[0] = Dir("list.fpl");
    for (const Fault& fault : faults) {
      Settings.FolderUsePairList = fault.List;
      Settings.SessionDataHistory[0].clear();  // the last run's session would decide
      for (const Way& way : WaysOut("No", true)) {
        const QString name = QString("%1, %2").arg(fault.Name, way.Name);
        WriteTrees("abc", "abc");
        const bool parentCloses = QString(way.Name) == "parent closing";
        MainWindow main;
        FolderWindows windows(&main);
        Open(main, windows);
        FolderCompareDialog& dialog = *windows.CompareDialog;
        std::map<std::string, std::string> before;
        QPointer<ErrorDialog> box;
        QString asked;
        bool broken = false, tookInput = false;
        int phase = 0;
        std::shared_ptr<void> during;
        const bool ended = EndsInTime(
            [&] { main.RunFolderCompare(1, -1); },
            [&] {
              if (phase == 0 && dialog.isVisible() && FolderCompareState == cfsWaiting &&
                  dialog.Run() && dialog.Run()->PreScanFlags().Done) {
                broken = fault.Break();
                before = Files();
                during = fault.During();
                Later(dialog.OkButton);
                phase = 1;
              } else if (phase == 1) {
                if (auto* q = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
                  box = q;
                  asked = q->ErrorTextLabel->text() + " | " + q->FileNameText->text();
                  phase = 2;
                  way.End(*q, main);
                }
              } else if (phase == 2 && (!box || !box->isVisible()) && !parentCloses) {
                tookInput = TakesInput(dialog);
                phase = 3;
              } else if (phase == 3 && FolderCompareState == cfsCancel) {
                dialog.CancelButton->click();  // Close after the run
                phase = 4;
              }
            },
            [&] {
              if (box) box->done(QDialog::Rejected);
              dialog.CancelClicked();
              dialog.CancelClicked();
            });
        during.reset();
        QVERIFY2(broken, qPrintable(name));
        QVERIFY2(ended, qPrintable(QString("%1: stuck in phase %2").arg(name).arg(phase)));
        QVERIFY2(!asked.isEmpty(), qPrintable(name));
        QVERIFY2(asked.startsWith(fault.Asked) && asked.endsWith(fault.Names),
                 qPrintable(name + ": " + asked));
        QVERIFY2(!box || !box->isVisible(), qPrintable(name));
        QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
        QVERIFY2(!dialog.isVisible(), qPrintable(name));
        QCOMPARE(int(FolderCompareState), int(cfsIdle));
        if (!parentCloses) {
          QVERIFY2(tookInput, qPrintable(name));
          QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        }
        // The files after the one that asked were compared only when the run
        // went on.
        const int files = dialog.Run()->Counters().FilesL;
        QVERIFY2(files == (way.GoesOn ? 11 : fault.FilesWhenEnded),
                 qPrintable(QString("%1: %2").arg(name).arg(files)));
        QVERIFY2(Files() == before, qPrintable(name));
      }
    }
  }

  // The warning that the log cannot be written, at the end of a compare and
  // of a copy (its file's name is a folder: the rename onto it fails, as
  // root too). It comes over the run's own dialog, which takes input again
  // after it whatever way it ends; the run's work stands, and nothing of the
  // log is left beside the folder.
  void logWarningEndsOnEveryWayOut() {
    struct Run {
      const char* Name;
      const char* Log;  // the log's file name
      std::function<void(MainWindow&, FolderWindows&)> Call;
      std::function<QDialog&(FolderWindows&)> Dialog;
      std::function<bool(FolderWindows&)> Ready;  // for Start
      std::function<QPushButton*(FolderWindows&)> Start;
      std::function<bool(FolderWindows&)> WaitsForClose;
      std::function<void(FolderWindows&)> Close;
      std::function<bool(FolderWindows&)> Done;  // the run's work stands
    };
    const std::vector<Run> runs = {
        {"compare", "log0", [](MainWindow& m, FolderWindows&) { m.RunFolderCompare(1, -1); },
         [](FolderWindows& w) -> QDialog& { return *w.CompareDialog; },
         [](FolderWindows& w) {
           return FolderCompareState == cfsWaiting && w.CompareDialog->Run() &&
                  w.CompareDialog->Run()->PreScanFlags().Done;
         },
         [](FolderWindows& w) { return w.CompareDialog->OkButton; },
         [](FolderWindows&) { return FolderCompareState == cfsCancel; },
         [](FolderWindows& w) { w.CompareDialog->CancelButton->click(); },
         [](FolderWindows& w) { return w.CompareDialog->Run()->Counters().FilesL == 11; }},
        {"copy", "log1", [](MainWindow& m, FolderWindows&) { m.CopySelectedFiles(); },
         [](FolderWindows& w) -> QDialog& { return *w.Copy; },
         [](FolderWindows& w) { return w.Copy->State() == cstIdle; },
         [](FolderWindows& w) { return w.Copy->OkButton; },
         [](FolderWindows& w) { return w.Copy->State() == cstStopped; },
         [](FolderWindows& w) { w.Copy->CancelButton->click(); },
         [this](FolderWindows&) { return Read("R/a") == "new"; }},
    };
    const ScreenNotifier screenMessages;  // as the window program has it
    Settings.CopyAutoClose = false;
    Settings.CopyWriteLog = true;
    Settings.CopyOverwrite = true;
    for (const Run& run : runs) {
      for (const Way& way : WaysOut("OK", true)) {
        const QString name = QString("%1, %2").arg(run.Name, way.Name);
        const bool parentCloses = QString(way.Name) == "parent closing";
        WriteTrees("new", "old");
        for (const char* log : {"log0", "log1"}) fs::remove_all(Root_ / log);
        MainWindow main;
        FolderWindows windows(&main);
        Open(main, windows);
        QVERIFY(windows.CompareDialog->CompareFolders(0, -1));  // the view to copy from
        SelectOnly(1, "a");
        fs::remove(Root_ / run.Log);  // the log of that compare
        Write(std::string(run.Log) + "/keep", "an old log");
        const std::set<std::string> logsBefore = LogNames();
        QDialog& dialog = run.Dialog(windows);
        QPointer<QMessageBox> box;  // gone with the call that showed it
        QString asked;
        QWidget* owner = nullptr;
        bool tookInput = false;
        int phase = 0;
        const bool ended =
            EndsInTime([&] { run.Call(main, windows); },
                       [&] {
                         if (phase == 0 && dialog.isVisible() && run.Ready(windows)) {
                           Later(run.Start(windows));
                           phase = 1;
                         } else if (phase == 1) {
                           auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           if (b && b->text().startsWith("Failed to open/write the Logfile")) {
                             box = b;
                             asked = b->text();
                             owner = b->parentWidget();
                             phase = 2;
                             way.End(*b, main);
                           }
                         } else if (phase == 2 && (!box || !box->isVisible()) && !parentCloses) {
                           tookInput = TakesInput(dialog);
                           phase = 3;
                         } else if (phase == 3 && run.WaitsForClose(windows)) {
                           run.Close(windows);
                           phase = 4;
                         }
                       },
                       [&] {
                         if (box) box->done(QDialog::Rejected);
                         windows.Copy->Run().CopyState = cstIdle;
                         windows.Copy->hide();
                         windows.CompareDialog->CancelClicked();
                         windows.CompareDialog->CancelClicked();
                       });
        QVERIFY2(ended, qPrintable(name));
        QVERIFY2(!asked.isEmpty(), qPrintable(name));
        QVERIFY2(owner == &dialog, qPrintable(name));
        QVERIFY2(!box || !box->isVisible(), qPrintable(name));
        QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
        QVERIFY2(!dialog.isVisible(), qPrintable(name));
        if (!parentCloses) {
          QVERIFY2(tookInput, qPrintable(name));
          QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        }
        QVERIFY2(run.Done(windows), qPrintable(name));
        QVERIFY2(Read(std::string(run.Log) + "/keep") == "an old log", qPrintable(name));
        QVERIFY2(LogNames() == logsBefore, qPrintable(name));
      }
    }
  }

  // The copy's own message, that its buffers cannot be had: the process may
  // hold no more memory than it has and a little more, and the copy asks for
  // 500 blocks of 4 MB. The box ends every way; the copy then ends without
  // having touched the target, leaves a log saying so, and its dialog takes
  // input again.
  void copyMemoryMessageEndsOnEveryWayOut() {
    Settings.CopyAutoClose = false;
    Settings.CopyOverwrite = true;
    Settings.CopyBufferCount = 500;
    Settings.CopyBufferSizeIndex = 7;
    for (const Way& way : WaysOut("OK", false)) {
      const QString name = way.Name;
      const bool parentCloses = QString(way.Name) == "parent closing";
      WriteTrees("new", "old");
      MainWindow main;
      FolderWindows windows(&main);
      Open(main, windows);
      QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
      SelectOnly(1, "a");
      fs::remove_all(Root_ / "log1");  // the copy's log
      const std::map<std::string, std::string> before = Files();
      CopyDialog& copy = *windows.Copy;
      std::unique_ptr<AddressSpaceLimit> limit;
      QPointer<QMessageBox> box;  // gone with the call that showed it
      QString asked;
      QWidget* owner = nullptr;
      bool limited = false, tookInput = false, stopped = false;
      QString caption;
      int phase = 0;
      const bool ended = EndsInTime(
          [&] { main.CopySelectedFiles(); },
          [&] {
            if (phase == 0 && copy.isVisible() && copy.State() == cstIdle) {
              limit = std::make_unique<AddressSpaceLimit>(rlim_t{768} << 20);
              limited = limit->Set();
              Later(copy.OkButton);
              phase = 1;
            } else if (phase == 1) {
              if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                limit.reset();
                box = b;
                asked = b->text();
                owner = b->parentWidget();
                phase = 2;
                way.End(*b, main);
              }
            } else if (phase == 2 && (!box || !box->isVisible()) && !parentCloses &&
                       copy.windowTitle().contains(
                           QRegularExpression(" (canceled at|completed) "))) {
              // The copy shows how it ended and waits for Close.
              tookInput = TakesInput(copy);
              stopped = copy.State() == cstStopped;
              caption = copy.windowTitle();
              copy.CancelButton->click();  // Close
              phase = 3;
            }
          },
          [&] {
            limit.reset();
            if (box) box->done(QDialog::Rejected);
            copy.Run().CopyState = cstIdle;
            copy.hide();
          });
      limit.reset();
      QVERIFY2(limited, qPrintable(name));
      QVERIFY2(ended, qPrintable(name));
      QCOMPARE(asked, QString("Not enough memory for the copy buffers!"));
      QVERIFY2(owner == &copy, qPrintable(name));
      QVERIFY2(!box || !box->isVisible(), qPrintable(name));
      QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
      QVERIFY2(!copy.isVisible() && copy.Graph() == nullptr, qPrintable(name));
      QVERIFY2(copy.State() == cstIdle, qPrintable(name));
      if (!parentCloses) {
        QVERIFY2(tookInput && stopped, qPrintable(name));
        QVERIFY2(caption.contains(" canceled at "), qPrintable(name + ": " + caption));
        QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
      }
      QVERIFY2(Files() == before, qPrintable(name));
      // The run leaves its own log: "View last Copy Logfile" shows it.
      const std::string log = Read("log1");
      QVERIFY2(log.find("Copy canceled!") != std::string::npos, qPrintable(name));
      QVERIFY2(log.find("0 of 1 files copied, 1 not copied.") != std::string::npos,
               qPrintable(name));
    }
  }
};

QTEST_MAIN(TstRunMessages)
#include "tst_RunMessages.moc"
