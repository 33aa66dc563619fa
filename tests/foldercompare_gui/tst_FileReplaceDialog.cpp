// The replace question: each button's answer, closing as cancel, and the
// texts for an existing file that is newer than the new one.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "foldercompare/ReplaceQuestion.h"
#include "foldercompare/gui/FileReplaceDialog.h"

namespace fs = std::filesystem;

class TstFileReplaceDialog : public QObject {
  Q_OBJECT

 private:
  fs::path Root_;

  void Write(const std::string& rel, const std::string& bytes, long mtime) {
    fs::create_directories((Root_ / rel).parent_path());
    std::ofstream(Root_ / rel) << bytes;
    fs::last_write_time(Root_ / rel, fs::file_time_type::clock::from_sys(
                                         std::chrono::system_clock::from_time_t(mtime)));
  }

 private slots:
  void init() {
    Root_ = fs::temp_directory_path() / ("tarvik_replacedlg_" + std::to_string(::getpid()));
    fs::remove_all(Root_);
    Write("dst/f.txt", "existing", 1700000000);
    Write("src/f.txt", "new", 1600000000);
  }
  void cleanup() { fs::remove_all(Root_); }

  void EachButtonGivesItsAnswer() {
    FileReplaceDialog dlg;
    const std::pair<QPushButton * FileReplaceDialog::*, int> cases[] = {
        {&FileReplaceDialog::AnswerYesButton, raYes},
        {&FileReplaceDialog::AnswerYesToAllButton, raYesAll},
        {&FileReplaceDialog::AnswerNoButton, raNo},
        {&FileReplaceDialog::AnswerNoToAllButton, raNoAll},
        {&FileReplaceDialog::CancelButton, raCancel}};
    for (auto [button, answer] : cases) {
      QTimer::singleShot(0, &dlg, [&dlg, button] { (dlg.*button)->click(); });
      QCOMPARE(int(dlg.Execute((Root_ / "dst").string(), (Root_ / "src").string(), 0, "f.txt")),
               answer);
    }
    // Closing the window any other way is cancel.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
    QCOMPARE(int(dlg.Execute((Root_ / "dst").string(), (Root_ / "src").string(), 1, "f.txt")),
             int(raCancel));
    QVERIFY(!dlg.BlinkTimer.isActive());
  }

  // Enter answers "No" at every question, whatever button was clicked at the
  // one before ("Yes, all" of an earlier copy once replaced a file on Enter).
  void NoIsTheDefaultEachTime() {
    FileReplaceDialog dlg;
    const std::string dst = (Root_ / "dst").string(), src = (Root_ / "src").string();
    for (QPushButton* clicked : {dlg.AnswerYesToAllButton, dlg.AnswerYesButton, dlg.CancelButton}) {
      QTimer::singleShot(0, &dlg, [clicked] { QTest::mouseClick(clicked, Qt::LeftButton); });
      dlg.Execute(dst, src, 0, "f.txt");
      for (int kind : {0, 1}) {
        QTimer::singleShot(0, &dlg, [&dlg] {
          QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Return);
        });
        QCOMPARE(int(dlg.Execute(dst, src, kind, "f.txt")), int(raNo));
      }
    }
  }

  // The question reads as one sentence: its parts stand side by side, the
  // blanks in their own texts the only gaps (no wide gap where a kind is left
  // out).
  void TheQuestionReadsAsOneSentence() {
    FileReplaceDialog dlg;
    const struct {
      int kind;
      const char* sentence;
    } cases[] = {{0, "already contains a file:"},
                 {1, "already contains a write protected file:"},
                 {2, "already contains a hidden file:"}};
    for (const auto& c : cases) {
      QString sentence;
      int widestGap = -1;
      QTimer::singleShot(0, &dlg, [&] {
        int right = -1;
        for (QLabel* l : {dlg.QuestionLine1, dlg.QuestionLine2, dlg.QuestionLine3}) {
          if (l->isHidden()) continue;
          sentence += l->text();
          if (right >= 0) widestGap = std::max(widestGap, l->x() - right);
          right = l->x() + l->width();
        }
        dlg.reject();
      });
      dlg.Execute((Root_ / "dst").string(), (Root_ / "src").string(), c.kind, "f.txt");
      QCOMPARE(sentence, QString(c.sentence));
      QCOMPARE(widestGap, 0);
    }
  }

  // A target with other hard links: the question says that they keep the
  // old content (the copy puts a new file under this name only).
  void AHardLinkedTargetIsSaid() {
    FileReplaceDialog dlg;
    const std::string dst = (Root_ / "dst").string(), src = (Root_ / "src").string();
    const auto shown = [&] {
      QString text;
      QTimer::singleShot(0, &dlg, [&] {
        text = dlg.FileNameText->text();
        QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Return);
      });
      dlg.Execute(dst, src, 0, "f.txt");
      return text;
    };
    QCOMPARE(shown(), QString("f.txt"));
    fs::create_hard_link(Root_ / "dst/f.txt", Root_ / "other");
    fs::create_hard_link(Root_ / "dst/f.txt", Root_ / "third");
    QCOMPARE(shown(), QString("f.txt\nhas 2 more hard link(s): they keep the old content"));
    // Behind a link to a file, that file's links count.
    fs::rename(Root_ / "dst/f.txt", Root_ / "behind.txt");
    fs::create_symlink("../behind.txt", Root_ / "dst/f.txt");
    QVERIFY(shown().endsWith("\nhas 2 more hard link(s): they keep the old content"));
  }

  void OlderNewFileIsWarned() {
    FileReplaceDialog dlg;
    bool blinking = false;
    QTimer::singleShot(0, &dlg, [&] {
      // The warning line blinks: it goes, and comes back.
      QLabel* warning = dlg.TargetAttributesTitle;
      blinking = QTest::qWaitFor([warning] { return warning->isHidden(); }, 5000) &&
                 QTest::qWaitFor([warning] { return !warning->isHidden(); }, 5000);
      QCOMPARE(dlg.TargetAttributesTitle->text(), QString("with this OLDER file:"));
      QCOMPARE(dlg.SourceSizeLabel->text(), QString("8 Byte"));
      QCOMPARE(dlg.TargetSizeLabel->text(), QString("3 Byte"));
      QCOMPARE(dlg.QuestionLine2->text(), QString("hidden"));
      QCOMPARE(dlg.QuestionLine3->text(), QString(" file:"));
      QCOMPARE(dlg.FileNameText->text(), QString("f.txt"));
      dlg.AnswerNoButton->click();
    });
    QCOMPARE(int(dlg.Execute((Root_ / "dst").string(), (Root_ / "src").string(), 2, "f.txt")),
             int(raNo));
    QVERIFY(blinking);
  }
};

QTEST_MAIN(TstFileReplaceDialog)
#include "tst_FileReplaceDialog.moc"
