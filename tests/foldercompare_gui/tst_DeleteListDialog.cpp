// The delete list and its confirmation offscreen: exactly the listed files
// go, a hidden file is asked about once for all, the trash that cannot take
// a file leaves it in place, Cancel before the run deletes nothing.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "DeleteListLooks.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FileDeleteDialog.h"
#include "foundation/files/FileOps.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"

namespace fs = std::filesystem;

namespace {
// Tests the delete list dialog and its confirmation dialog offscreen against real files under a
// per-process temporary root. Each test writes files with File, then Run fills a DeleteListDialog,
// queues the user's action on the event loop and blocks in Execute. Afterwards the test checks
// which files are still on disk, the rows reported through OnUpdateAfterDelete and the counts in
// Result. The trash function is replaced by NoTrash, which refuses every file, in the test that
// needs a failing trash, and init and cleanup reset the shared settings and the trash function.
bool NoTrash(const std::string&) { return false; }
}  // namespace

class TstDeleteListDialog : public QObject {
  Q_OBJECT

 private:
  // Per-process folder under the temp directory; init and cleanup remove it, so each test starts
  // empty.
  fs::path Root_;

  // Creates any missing parent folders and writes the relative path as the file's content,
  // returning the absolute path for AddItem.
  std::string File(const std::string& rel) {
    fs::create_directories((Root_ / rel).parent_path());
    std::ofstream(Root_ / rel) << rel;
    return (Root_ / rel).string();
  }
  bool Exists(const std::string& rel) const { return fs::exists(Root_ / rel); }

  // Fills the list and runs it; action is what the user does once it asks.
  void Run(DeleteListDialog& w, const std::vector<std::pair<int, std::string>>& items,
           std::function<void()> action) {
    w.Init(QPoint(0, 0), 1, static_cast<int>(items.size()));
    // Root_ is the stop root: the first test expects the emptied "sub" folder removed while Root_
    // itself stays.
    w.StopRoots = {Root_.string()};
    for (const auto& [row, path] : items) w.AddItem(row, path);
    // Execute runs its own loop, so the action can only run from a queued call. The nested
    // zero-delay click on No comes after it and closes whatever state the action left, so Execute
    // always returns.
    QTimer::singleShot(0, &w, [&w, action] {
      action();
      // Whatever the run left, the window is closed afterwards.
      QTimer::singleShot(0, &w, [&w] { w.AnswerNoButton->click(); });
    });
    w.Execute(1);
  }

 private slots:
  void init() {
    Root_ = fs::temp_directory_path() / ("tarvik_showdel_" + std::to_string(::getpid()));
    fs::remove_all(Root_);
    Settings = ProgramSettings();
    // Side 1's root is cleared so no folder from an earlier test is still set.
    RootFolder[1].clear();
  }
  void cleanup() {
    // Drops NoTrash so that a refusing trash does not carry over into the next test.
    ffSetTrashFunction(nullptr);
    fs::remove_all(Root_);
  }

  void DeletesExactlyTheListedFiles() {
    const std::string a = File("a.txt");
    File("b.txt");
    const std::string c = File("sub/c.txt");
    FileDeleteDialog confirm;
    DeleteListDialog w(confirm);
    std::vector<int> rows;
    w.OnUpdateAfterDelete = [&rows](int row, int side) {
      QCOMPARE(side, 1);
      rows.push_back(row);
    };
    Run(w, {{4, a}, {9, c}}, [&w] {
      QVERIFY(AsksToDelete(w));
      QCOMPARE(w.ActionLabel->text(), QString("Delete the following 2 files?"));
      w.AnswerYesButton->click();
    });
    QVERIFY(!Exists("a.txt"));
    QVERIFY(!Exists("sub/c.txt"));
    QVERIFY(!Exists("sub"));  // emptied: removed after its file
    QVERIFY(Exists("b.txt"));
    QVERIFY(fs::exists(Root_));
    // One call per deleted row in list order, then a final -1 once the run has ended.
    QCOMPARE(rows, (std::vector<int>{4, 9, -1}));
    QCOMPARE(w.Result().Deleted, 2);
    QCOMPARE(w.Result().FoldersDeleted, 1);
    QCOMPARE(w.ActionLabel->text(), QString("Following 2 files deleted:"));
    QVERIFY(!w.isVisible());  // and Execute returned: the window is done
  }

  void CancelBeforeTheRunDeletesNothing() {
    const std::string a = File("a.txt");
    FileDeleteDialog confirm;
    DeleteListDialog w(confirm);
    // With no action, the queued No is the only input, so the window closes before anything is
    // deleted.
    Run(w, {{0, a}}, [] {});
    QVERIFY(Exists("a.txt"));
    QCOMPARE(w.Result().Deleted, 0);
  }

  void HiddenFilesAskedOnceForAll() {
    const std::string h1 = File(".h1");
    const std::string h2 = File(".h2");
    const std::string h3 = File(".h3");
    FileDeleteDialog confirm;
    DeleteListDialog w(confirm);
    int questions = 0;
    Run(w, {{0, h1}, {1, h2}, {2, h3}}, [&] {
      // The confirmation is modal inside the run: answer it from the loop.
      QTimer::singleShot(50, &confirm, [&] {
        ++questions;
        QCOMPARE(confirm.QuestionLine2->text(), QString("hidden"));
        QCOMPARE(confirm.FileNameText->text(), QString(".h1"));
        confirm.AnswerYesToAllButton->click();
      });
      w.AnswerYesButton->click();
    });
    QCOMPARE(questions, 1);
    QVERIFY(!Exists(".h1") && !Exists(".h2") && !Exists(".h3"));
    QCOMPARE(confirm.Answers.Get(dkHidden), edYesAll);
    // Only the hidden kind took the answer; the others keep their edNo start.
    QCOMPARE(confirm.Answers.Get(dkWriteProtected), edNo);
  }

  void ClosingTheConfirmationCancelsTheRun() {
    const std::string h = File(".h");
    const std::string after = File("after.txt");
    FileDeleteDialog confirm;
    DeleteListDialog w(confirm);
    Run(w, {{0, h}, {1, after}}, [&] {
      // Rejecting is the close box: the run stops at .h, so after.txt is never reached.
      QTimer::singleShot(50, &confirm, [&] { confirm.reject(); });
      w.AnswerYesButton->click();
    });
    QVERIFY(Exists(".h"));
    QVERIFY(Exists("after.txt"));
    // All four answer kinds are set to cancel, not just the hidden one.
    for (int k = 0; k < 4; ++k) QCOMPARE(confirm.Answers.Get(k), edCancelAll);
  }

  void TrashThatFailsLeavesTheFile() {
    const std::string a = File("a.txt");
    ffSetTrashFunction(&NoTrash);
    FileDeleteDialog confirm;
    DeleteListDialog w(confirm);
    std::string warning;
    // Captures the warning text instead of showing a message box.
    w.ShowWarning = [&warning](const std::string& text) { warning = text; };
    Run(w, {{0, a}}, [&w] {
      QVERIFY(w.ToTrashButton->isEnabled());
      w.ToTrashButton->click();
    });
    QVERIFY(Exists("a.txt"));
    QCOMPARE(w.Result().Failed, 1);
    QCOMPARE(warning, std::string("The file couldn't be deleted!"));
    QCOMPARE(w.ActionLabel->text(), QString("Didn't delete the following file:"));
  }
};

QTEST_MAIN(TstDeleteListDialog)
#include "tst_DeleteListDialog.moc"
