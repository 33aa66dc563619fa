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
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/Lamp.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/Settings.h"

namespace {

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
    dlg.OnUpdateAfterCopy = [&](int row, int) { rows.push_back(row); };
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
      dlg.CancelButton->click();
    };
    QTimer::singleShot(100, &dlg, close);
    dlg.RunCopy();
    QCOMPARE(finalTitle, QString(" Copy  completed with errors  - 0%"));
    QVERIFY(errorsShown);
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
