// The copy dialog driving a whole copy offscreen: Start, the run, the rows
// handed back, the lamp and the caption; and a Cancel before Start.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "WaitLimit.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/Lamp.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"
#include "platform/SystemIo.h"

namespace {

// Holds the copy's writer thread before each write until the test lets one
// more through: between two writes every counter stands still. A writer
// held for kStuckWaitMs goes on (and HeldTooLong tells the test), so that a
// test that stopped letting writes through cannot hang on the copy's end.
class GatedIo : public ISystemIo {
 public:
  std::mutex Mutex;
  std::condition_variable Changed;
  int Permits = 0;
  bool Parked = false;
  bool TimedOut = false;
  std::thread::id Main = std::this_thread::get_id();

  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    if (std::this_thread::get_id() != Main) {
      std::unique_lock lock(Mutex);
      Parked = true;
      Changed.notify_all();
      if (Changed.wait_for(lock, std::chrono::milliseconds(kStuckWaitMs),
                           [this] { return Permits > 0; })) {
        --Permits;
      } else {
        TimedOut = true;
      }
      Parked = false;
    }
    return ffSystemIo().Write(fd, buf, count);
  }
  bool HeldTooLong() {
    std::lock_guard lock(Mutex);
    return TimedOut;
  }
  bool IsParked() {
    std::lock_guard lock(Mutex);
    return Parked;
  }
  void Allow(int n) {
    std::lock_guard lock(Mutex);
    Permits += n;
    Parked = false;
    Changed.notify_all();
  }
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class TstCopyDialog : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    root_ =
        std::filesystem::temp_directory_path() / ("tarvik_acopydlg_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "src");
    Settings = ProgramSettings{};
    Settings.CopyAutoClose = true;
    Settings.CopyBufferCount = 100;
    Settings.CopyBufferSizeIndex = 0;
    Settings.CopyShowGraph = true;
  }
  void cleanup() { std::filesystem::remove_all(root_); }

  void CopiesAfterStart() {
    std::string big(300000, 'x'), small = "hello";
    std::ofstream(root_ / "src/big") << big;
    std::ofstream(root_ / "src/small") << small;
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    std::vector<int> rows;
    dlg.OnUpdateAfterCopy = [&](int row, int, bool) { rows.push_back(row); };
    dlg.ClearCopyList(1);
    const std::string src = (root_ / "src").string() + "/";
    const std::string dst = (root_ / "dst").string() + "/";
    dlg.AddCopyItem(src, "big", dst, "big", 4, 300000, -1);
    dlg.AddCopyItem(src, "small", dst, "small", 7, 5, -1);
    QApplication::setApplicationName("Tarvik");
    bool graphShown = false;
    QTimer::singleShot(50, &dlg, [&] {
      QVERIFY(dlg.isVisible());
      QCOMPARE(dlg.OkButton->text(), QString("Start"));
      QVERIFY(dlg.FileCountLabel->text().startsWith("2"));
      graphShown = dlg.Graph() && dlg.Graph()->isVisible();
      if (dlg.Graph()) dlg.Graph()->SmoothingSlider->setValue(1);
      dlg.OkButton->click();
    });
    dlg.RunCopy();
    QVERIFY(graphShown);
    // The graph was closed, not just dropped: its options were kept.
    QVERIFY(dlg.Graph() == nullptr);
    QCOMPARE(Settings.GraphSmoothing, 1);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(ReadAll(root_ / "dst/big"), big);
    QCOMPARE(ReadAll(root_ / "dst/small"), small);
    QCOMPARE(rows, (std::vector<int>{4, 7, -1}));
    QVERIFY(dlg.windowTitle().contains(" completed "));
    QCOMPARE(dlg.WriterLamp->LedColor(), 0xC0C0C0u);
    QCOMPARE(dlg.State(), cstIdle);
    // The progress shown in the application's name is gone; its name is back.
    QCOMPARE(QApplication::applicationName(), QString("Tarvik"));
  }

  void TimeInAQuestionIsNoCopyTime() {
    // The target exists: the copy asks, and the user takes 2.5 s to answer.
    std::ofstream(root_ / "src/a") << "new";
    std::filesystem::create_directories(root_ / "dst");
    std::ofstream(root_ / "dst/a") << "old";
    Settings.CopyAutoClose = false;
    Settings.CopyOverwrite = false;
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    // The copy's clock stands still but for the answer, so the copy itself
    // takes no time at all.
    std::int64_t now = 1000;
    dlg.Clock = [&now] { return now; };
    int asked = 0;
    dlg.OnAskReplace = [&](int, const std::string&, const std::string&, const std::string&) {
      ++asked;
      now += 2500;
      return std::uint8_t{1};  // yes
    };
    dlg.ClearCopyList(1);
    dlg.AddCopyItem((root_ / "src").string() + "/", "a", (root_ / "dst").string() + "/", "a", 0, 3,
                    -1);
    QString elapsed;
    QTimer::singleShot(50, &dlg, [&] { dlg.OkButton->click(); });
    // After the run the dialog waits for Close and shows its final times.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dlg, [&] {
      // Stopped, and the end shown (the caption comes last).
      if (dlg.State() != cstStopped || !dlg.windowTitle().contains("completed")) return;
      elapsed = dlg.ElapsedTimeLabel->text();
      dlg.CancelButton->click();
    });
    poll.start(20);
    dlg.RunCopy();
    QCOMPARE(asked, 1);
    QCOMPARE(ReadAll(root_ / "dst/a"), std::string("new"));
    // None of the 2.5 s of the question is copy time.
    QCOMPARE(elapsed, QString(" 00h:00m:00s"));
  }

  void CancelBeforeStartCopiesNothing() {
    std::ofstream(root_ / "src/a") << "abc";
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    dlg.ClearCopyList(2);
    dlg.AddCopyItem((root_ / "src").string() + "/", "a", (root_ / "dst").string() + "/", "a", 0, 3,
                    -1);
    QTimer::singleShot(50, &dlg, [&] { dlg.CancelButton->click(); });
    dlg.RunCopy();
    QVERIFY(!std::filesystem::exists(root_ / "dst/a"));
    QCOMPARE(dlg.Run().ItemCount(), 0);
    QVERIFY(!dlg.isVisible());
  }

  // A copy with failures ends by saying so, with the share that arrived,
  // never "completed - 100%"; the next copy starts with none of its files,
  // bars or errors on show.
  void EndsWithWhatHappenedAndStartsClean() {
    std::ofstream(root_ / "src/small") << "hello";
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    const std::string src = (root_ / "src").string() + "/";
    const std::string dst = (root_ / "dst").string() + "/";
    dlg.ClearCopyList(1);
    dlg.AddCopyItem(src, "small", dst, "small", 0, 5, -1);
    dlg.AddCopyItem(src, "gone", dst, "gone", 1, 300000, -1);
    QString finalTitle;
    QStringList lamps;
    bool errorsShown = false;
    QTimer::singleShot(50, &dlg, [&] { dlg.OkButton->click(); });
    // With errors the dialog waits for Close.
    std::function<void()> close = [&] {
      if (dlg.State() != cstStopped || !dlg.windowTitle().contains("completed")) {
        QTimer::singleShot(20, &dlg, close);
        return;
      }
      finalTitle = dlg.windowTitle();
      errorsShown = dlg.ErrorCountLabel->isVisibleTo(&dlg);
      lamps = {dlg.ReadErrorLamp->text(), dlg.WriteErrorLamp->text()};
      dlg.CancelButton->click();
    };
    QTimer::singleShot(100, &dlg, close);
    dlg.RunCopy();
    QCOMPARE(finalTitle, QString(" Copy  completed with errors  - 0%"));
    QVERIFY(errorsShown);
    // The missing source is one read error; the target side had none and
    // shows no count at all.
    QCOMPARE(lamps, QStringList({"-1 Read\nerror", ""}));
    QCOMPARE(dlg.TotalProgressBar->value(), 0);

    // The next copy: nothing of the last one before Start.
    dlg.ClearCopyList(1);
    std::ofstream(root_ / "src/other") << "x";
    dlg.AddCopyItem(src, "other", dst, "other", 0, 1, -1);
    bool clean = false;
    QTimer::singleShot(50, &dlg, [&] {
      clean = dlg.SourceNameLabel->text().isEmpty() && dlg.TargetNameLabel->text().isEmpty() &&
              dlg.SourcePathLabel->text().isEmpty() && dlg.TargetPathLabel->text().isEmpty() &&
              dlg.TotalProgressBar->value() == 0 && dlg.FileProgressBar->value() == 0 &&
              !dlg.ErrorCountLabel->isVisibleTo(&dlg) && !dlg.ReadErrorLamp->isVisibleTo(&dlg) &&
              !dlg.WriteErrorLamp->isVisibleTo(&dlg) && !dlg.ShowLogButton->isEnabled() &&
              dlg.windowTitle() == " Copy the selected file(s)? ";
      dlg.OkButton->click();
    });
    dlg.RunCopy();
    QVERIFY(clean);
    QCOMPARE(dlg.windowTitle(), QString(" Copy  completed  - 100%"));
    QCOMPARE(ReadAll(root_ / "dst/other"), std::string("x"));
  }

  // The data size, the total bar and the file bar agree at every step of a
  // copy and after a Cancel midway: what they count is what stands at the
  // targets (the partly copied file, removed, no longer counts), and the log
  // says what became of each file and of the run.
  void FiguresAgreeDuringACopyAndAfterCancel() {
    constexpr int kBlock = 32768;
    const std::string big(40 * kBlock, 'b'), small(1000, 's');
    std::ofstream(root_ / "src/big") << big;
    std::ofstream(root_ / "src/small") << small;
    Settings.CopyAutoClose = false;
    Settings.ShowErrorBox = true;
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    const std::string src = (root_ / "src").string() + "/";
    const std::string dst = (root_ / "dst").string() + "/";
    dlg.ClearCopyList(1);
    dlg.AddCopyItem(src, "big", dst, "big", 0, big.size(), -1);
    dlg.AddCopyItem(src, "small", dst, "small", 1, small.size(), -1);
    const std::int64_t total = big.size() + small.size();
    GatedIo io;
    ffSetIo(&io);
    auto figuresAgree = [&](std::int64_t done, std::int64_t fileDone) {
      return dlg.TotalSizeLabel->text() ==
                 QString::fromStdString(SizeToStr(done) + " / " + SizeToStr(total)) &&
             dlg.TotalProgressBar->value() == int(done * 100 / total) &&
             dlg.FileProgressBar->value() == int(fileDone * 100 / std::int64_t(big.size()));
    };
    int steps = 0, agreed = 0;
    bool canceled = false, asked = false;
    QString finalTitle;
    bool finalAgree = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dlg, [&] {
      if (dlg.State() == cstIdle && dlg.isVisible()) return dlg.OkButton->click();
      if (auto* keep = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
        asked = true;
        return keep->AnswerNoButton->click();  // the partly copied file goes
      }
      if (dlg.State() == cstStopped && dlg.windowTitle().contains("canceled")) {
        finalTitle = dlg.windowTitle();
        finalAgree = figuresAgree(0, 0);
        poll.stop();
        return dlg.CancelButton->click();
      }
      if (canceled || !io.IsParked()) return;
      // The writer stands still before its next write: every figure shows
      // the bytes written so far.
      const CopyRing* r = dlg.Run().Ring();
      dlg.DisplayStep();
      ++steps;
      agreed += figuresAgree(r->TotalBytes.load(), r->FileBytes.load());
      if (steps == 12) {
        canceled = true;
        dlg.CancelButton->click();
        dlg.CancelButton->click();  // "Cancel now"
        io.Allow(1 << 20);
        return;
      }
      io.Allow(1);
    });
    poll.start(5);
    dlg.RunCopy();
    ffSetIo(nullptr);
    QVERIFY(!io.HeldTooLong());
    QCOMPARE(steps, 12);
    QCOMPARE(agreed, steps);
    QVERIFY(asked);
    QVERIFY(finalTitle.contains(" canceled at "));
    QVERIFY(finalAgree);
    QVERIFY(!std::filesystem::exists(root_ / "dst/big"));
    const std::string log = ReadAll(logs.LogFileName(LogChannels::CopyLog));
    QVERIFY(log.find("Canceled by user; the partly copied file was removed") != std::string::npos);
    QVERIFY(log.find("Copy canceled!") != std::string::npos);
    QVERIFY(log.find("0 of 2 files copied") != std::string::npos);
  }

  // After a Cancel midway the copy asks whether to keep the partly copied
  // file: Enter on that question answers "No", so the cut file goes.
  void EnterDoesNotKeepACutFile() {
    constexpr int kBlock = 32768;
    std::ofstream(root_ / "src/big") << std::string(40 * kBlock, 'b');
    Settings.CopyAutoClose = false;
    Settings.ShowErrorBox = true;
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    dlg.ClearCopyList(1);
    dlg.AddCopyItem((root_ / "src").string() + "/", "big", (root_ / "dst").string() + "/", "big", 0,
                    40 * kBlock, -1);
    GatedIo io;
    ffSetIo(&io);
    int writes = 0;
    bool canceled = false, ended = false;
    QString question;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dlg, [&] {
      if (dlg.State() == cstIdle && dlg.isVisible()) return dlg.OkButton->click();
      if (auto* keep = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
        question = keep->AskKeepLabel->text();
        return QTest::keyClick(keep->focusWidget() ? keep->focusWidget() : keep, Qt::Key_Return);
      }
      if (dlg.State() == cstStopped && dlg.windowTitle().contains("canceled")) {
        ended = true;
        poll.stop();
        return dlg.CancelButton->click();
      }
      if (canceled || !io.IsParked()) return;
      if (++writes < 3) return io.Allow(1);
      canceled = true;
      dlg.CancelButton->click();
      dlg.CancelButton->click();  // "Cancel now": the file is cut
      io.Allow(1 << 20);
    });
    poll.start(5);
    // A run that never ends fails here instead of hanging.
    QTimer::singleShot(kStuckWaitMs, &dlg, [&] {
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &dlg)
        modal->close();
      dlg.CancelButton->click();
      dlg.CancelButton->click();
    });
    dlg.RunCopy();
    ffSetIo(nullptr);
    QVERIFY(ended);
    QCOMPARE(question, QString("Keep the partly file at the destination"));
    QVERIFY(!std::filesystem::exists(root_ / "dst/big"));
    const std::string log = ReadAll(logs.LogFileName(LogChannels::CopyLog));
    QVERIFY(log.find("the partly copied file was removed") != std::string::npos);
  }

  // The destination name and the file bar reach the last file: its name
  // and its full bar stand in the dialog when the copy has ended, however
  // fast the files went by.
  void ShowsTheLastFileAndItsFullBar() {
    Settings.CopyAutoClose = false;
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    const std::string src = (root_ / "src").string() + "/";
    const std::string dst = (root_ / "dst").string() + "/";
    dlg.ClearCopyList(1);
    const char* names[] = {"first", "second", "last"};
    for (int i = 0; i < 3; ++i) {
      std::ofstream(root_ / "src" / names[i]) << std::string(1000 * (i + 1), 'x');
      dlg.AddCopyItem(src, names[i], dst, names[i], i, 1000 * (i + 1), -1);
    }
    QString name;
    int bar = -1;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dlg, [&] {
      if (dlg.State() == cstIdle && dlg.isVisible()) return dlg.OkButton->click();
      if (dlg.State() != cstStopped || !dlg.windowTitle().contains("completed")) return;
      name = dlg.TargetNameLabel->text();
      bar = dlg.FileProgressBar->value();
      poll.stop();
      dlg.CancelButton->click();
    });
    poll.start(5);
    dlg.RunCopy();
    QVERIFY2(name.startsWith("last "), qPrintable(name));
    QCOMPARE(bar, 100);
  }

  // A file the user keeps is not copied: the copy ends without claiming
  // all of it.
  void AKeptFileIsNotCountedAsCopied() {
    std::ofstream(root_ / "src/a") << "new";
    std::filesystem::create_directories(root_ / "dst");
    std::ofstream(root_ / "dst/a") << "old";
    Settings.CopyOverwrite = false;
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    dlg.OnAskReplace = [](int, const std::string&, const std::string&, const std::string&) {
      return std::uint8_t{rdNo};
    };
    dlg.ClearCopyList(1);
    dlg.AddCopyItem((root_ / "src").string() + "/", "a", (root_ / "dst").string() + "/", "a", 0, 3,
                    3);
    QTimer::singleShot(50, &dlg, [&] { dlg.OkButton->click(); });
    dlg.RunCopy();
    QCOMPARE(ReadAll(root_ / "dst/a"), std::string("old"));
    QCOMPARE(dlg.TotalProgressBar->value(), 0);
    QVERIFY2(dlg.windowTitle().endsWith(" - 0%"), qPrintable(dlg.windowTitle()));
  }

  void AttributeOnlyCaption() {
    LogChannels logs((root_ / "copylog").string());
    CopyDialog dlg(logs);
    dlg.CopyAttributesCheck->setChecked(true);
    dlg.AttributesOnlyCheck->setChecked(false);
    QCOMPARE(dlg.AttributesOnlyCheck->text(),
             QString("Copy only source-file dates and attributes (no content copy!)"));
    dlg.CopyAttributesCheck->setChecked(false);
    QCOMPARE(dlg.AttributesOnlyCheck->text(),
             QString("Copy only source-file dates (no content copy!)"));
    dlg.AttributesOnlyCheck->setChecked(true);
    QVERIFY(!dlg.OverwriteCheck->isEnabled());
    QCOMPARE(dlg.TotalSizeLabel->text(), QString("0 Byte"));
    // Replacing a larger file frees space: the caption itself says so.
    const std::string src = (root_ / "src").string() + "/";
    const std::string dst = (root_ / "dst").string() + "/";
    dlg.ClearCopyList(1);
    dlg.AddCopyItem(src, "a", dst, "a", 0, 5, 1000);
    dlg.AttributesOnlyCheck->setChecked(false);
    QCOMPARE(dlg.NeededSpaceTitle->text(), QString("Released space at destination volume:"));
    QVERIFY(dlg.NeededSpaceTitle->styleSheet().contains("#008080"));
    QVERIFY(!dlg.NeededSpaceLabel->text().contains("Released"));
    dlg.ClearCopyList(1);
    dlg.AddCopyItem(src, "a", dst, "a", 0, 1000, 5);
    dlg.AttributesOnlyCheck->setChecked(true);
    dlg.AttributesOnlyCheck->setChecked(false);
    QCOMPARE(dlg.NeededSpaceTitle->text(), QString("Needed space at destination volume:"));
    QVERIFY(!dlg.NeededSpaceTitle->styleSheet().contains("#008080"));
  }

 private:
  std::filesystem::path root_;
};

QTEST_MAIN(TstCopyDialog)
#include "tst_CopyDialog.moc"
