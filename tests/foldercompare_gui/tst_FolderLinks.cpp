// Symbolic links in the folder view, through the program's own windows: a
// compare of two trees whose links lead out of them, then delete (finally
// and to the trash), rename and copy in both directions. Every operation
// acts on the links themselves, and the folders they lead to stay byte for
// byte as they were.
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "DeleteListLooks.h"
#include "FolderRunSettings.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FileReplaceDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PropertiesDialog.h"
#include "tests/foldercompare/LinkFixture.h"

namespace fs = std::filesystem;

namespace {

bool IsLink(const std::string& p) { return fs::is_symlink(fs::symlink_status(p)); }
bool Gone(const std::string& p) { return !fs::exists(fs::symlink_status(p)); }
std::string LinkText(const std::string& p) { return fs::read_symlink(p).string(); }

}  // namespace

class TstFolderLinks : public QObject {
  Q_OBJECT

  // One compare of L and R in the main window, every row shown.
  // The settings come first: the windows read them when they are made.
  struct FreshSettings {
    FreshSettings(const FcTempTree& t, bool overwrite, bool tree) {
      ResetFolderRunSettings(t.Path("L"), t.Path("R"));
      Settings.FolderDifferencesOnly = false;
      Settings.CopyAutoClose = true;
      Settings.CopyOverwrite = overwrite;
      Settings.FolderTreeView = tree;
    }
  };
  struct Compared : FreshSettings {
    explicit Compared(const FcTempTree& t, bool overwrite = false, bool tree = false)
        : FreshSettings(t, overwrite, tree) {
      main.show();
      windows.Logs.SetLogFileBase(t.Path("log"));
      windows.Attach(main);
    }
    bool Run() { return windows.CompareDialog->CompareFolders(0, -1); }
    MainWindow main;
    FolderWindows windows{&main};
  };

  // The rows on a side, that side active, as clicks leave them.
  static void Select(MainWindow& main, int side, std::initializer_list<const char*> rows) {
    main.GotoLineNumber(side, FolderRowOf(side, *rows.begin()) + 1);
    ClearSelection(1);
    ClearSelection(2);
    for (const char* r : rows) {
      const int row = FolderRowOf(side, r);
      QVERIFY2(row >= 0, r);
      SetRowSelected(side, row, true);
    }
  }

  static std::string Selected(int side) {
    std::string out;
    for (int row = 0; row < FolderRowCount; ++row)
      if (IsRowSelected(side, row)) out += GetEntryName(side, row) + ";";
    return out;
  }

  // Replace: yes, and what each question said goes into asked; a write
  // error (nothing may be made below a link): no to all; a copy that had
  // errors waits to be closed: closed.
  static std::unique_ptr<QTimer> AnswerCopyQuestions(Compared& c, std::string& asked) {
    auto answer = std::make_unique<QTimer>();
    connect(answer.get(), &QTimer::timeout, &c.main, [&c, &asked] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* q = qobject_cast<FileReplaceDialog*>(modal)) {
        asked += q->FileNameText->text().toStdString() + "|";
        q->AnswerYesButton->click();
      } else if (auto* e = qobject_cast<ErrorDialog*>(modal)) {
        e->AnswerNoToAllButton->click();
      } else if (c.windows.Copy->Run().CopyState == cstStopped && c.windows.Copy->isVisible()) {
        c.windows.Copy->hide();
      }
    });
    answer->start(20);
    return answer;
  }

 private slots:
  void cleanup() { InitViewData(); }

  // The view shows each link once, with its target, and nothing below a
  // link to a folder.
  void theViewShowsLinksWithTheirTargets() {
    FcTempTree t;
    LinkFixture f(t);
    Compared c(t);
    QVERIFY(c.Run());
    QVERIFY(FolderRowOf(2, "linkdir -> ../victim") >= 0);
    QVERIFY(FolderRowOf(1, "dangling -> nowhere") >= 0);
    QVERIFY(FolderRowOf(2, "a/loop -> ..") >= 0);
    for (int row = 0; row < FolderRowCount; ++row)
      for (int side : {1, 2}) {
        const std::string text = GetRowText(side, row);
        QVERIFY2(text.find("v2.txt") == std::string::npos, text.c_str());
        QVERIFY2(text.find("loop/") == std::string::npos, text.c_str());
      }
  }

  void deleteActsOnLinksNeverThroughThem_data() {
    QTest::addColumn<bool>("toTrash");
    QTest::newRow("finally") << false;
    QTest::newRow("to the trash") << true;
  }
  void deleteActsOnLinksNeverThroughThem() {
    QFETCH(bool, toTrash);
    FcTempTree t;
    LinkFixture f(t);
    const auto victims = f.Victims();
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(t.Path("xdg")));
    Compared c(t, false, true);  // the tree: a folder has its row to select
    QVERIFY(c.Run());
    // The folder "a" (its file and its loop), the links to the victim
    // folder, the link to the victim file and an equal link.
    Select(c.main, 2,
           {"a/", "linkdir -> ../victim", "onlyleft -> ../victim", "linkfile.txt", "same -> x"});
    DeleteListDialog& list = *c.windows.DeleteListWindow;
    {
      DeleteListAnswers answers(list, toTrash ? list.ToTrashButton : list.AnswerYesButton);
      c.main.DeleteFilesOrClosePair();
    }
    if (oldXdg.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", oldXdg);
    // Each item once, by its own path: none through a link, none twice.
    std::vector<std::string> paths;
    for (const DeleteItem& i : list.Items()) paths.push_back(i.Path);
    std::sort(paths.begin(), paths.end());
    const std::string r = t.Path("R") + "/";
    std::string listed;
    for (const std::string& p : paths) listed += p + ";";
    QCOMPARE(QString::fromStdString(listed),
             QString::fromStdString(r + "a/f.txt;" + r + "a/loop;" + r + "linkdir;" + r +
                                    "linkfile.txt;" + r + "onlyleft;" + r + "same;"));
    QCOMPARE(list.Result().Deleted, 6);
    for (const char* gone : {"R/a/f.txt", "R/a/loop", "R/linkdir", "R/onlyleft", "R/same"})
      QVERIFY2(Gone(t.Path(gone)), gone);
    QVERIFY(Gone(t.Path("R/a")));  // emptied, so removed with "Delete empty folders"
    QVERIFY(Gone(t.Path("R/linkfile.txt")));
    QCOMPARE(f.Victims(), victims);
    if (toTrash) {
      // The trash holds the link itself and records its own path.
      QVERIFY(IsLink(t.Path("xdg/Trash/files/linkdir")));
      QCOMPARE(LinkText(t.Path("xdg/Trash/files/linkdir")), std::string("../victim"));
      std::ifstream info(t.Path("xdg/Trash/info/linkdir.trashinfo"));
      std::string text((std::istreambuf_iterator<char>(info)), {});
      QVERIFY2(text.find("\nPath=" + r + "linkdir\n") != std::string::npos, text.c_str());
    }
  }

  // A link is renamed itself, a dangling one too; what it points to stays.
  void renameActsOnTheLink() {
    FcTempTree t;
    LinkFixture f(t);
    const auto victims = f.Victims();
    Compared c(t);
    QVERIFY(c.Run());
    auto rename = [&](int side, const char* row, const char* newName) {
      QTimer::singleShot(100, &c.main, [newName] {
        auto* d = qobject_cast<PropertiesDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->NameEdit->setText(newName);
        d->PropertiesOkButton->click();
      });
      // As the folder view's context menu opens it for the current row.
      c.main.GotoLineNumber(side, FolderRowOf(side, row) + 1);
      for (QMenu* menu : c.main.findChildren<QMenu*>()) {
        const auto actions = menu->actions();
        const bool fileMenu = std::any_of(actions.begin(), actions.end(), [](QAction* a) {
          return a->text() == "Locate in file manager";
        });
        for (QAction* a : actions)
          if (fileMenu && a->text() == "Properties ...") a->trigger();
      }
    };
    rename(2, "linkdir -> ../victim", "renamed");
    QVERIFY(Gone(t.Path("R/linkdir")));
    QCOMPARE(LinkText(t.Path("R/renamed")), std::string("../victim"));
    QVERIFY(FolderRowOf(2, "renamed -> ../victim") >= 0);
    rename(1, "dangling -> nowhere", "dangling2");
    QCOMPARE(LinkText(t.Path("L/dangling2")), std::string("nowhere"));
    QCOMPARE(f.Victims(), victims);
  }

  // Left to right: nothing lands below a link to a folder; a dangling and a
  // differing link arrive as links; onto the link to a file the file it
  // points to is replaced, and the question says so.
  void copyLeftToRightNeverWritesThroughAFolderLink() {
    FcTempTree t;
    LinkFixture f(t);
    const auto victims = f.Victims();
    Compared c(t);
    QVERIFY(c.Run());
    Select(c.main, 1,
           {"linkdir/v1.txt", "linkdir/own.txt", "onlyleft/new.txt", "a/f.txt", "a/loop -> ..",
            "dangling -> nowhere", "difflink -> one", "linkfile.txt"});
    std::string asked;
    auto answer = AnswerCopyQuestions(c, asked);
    QTimer::singleShot(100, c.windows.Copy.get(), [&] { c.windows.Copy->OkButton->click(); });
    c.main.CopySelectedFiles();
    answer->stop();
    // The question for linkfile.txt names the file behind the link.
    QVERIFY2(asked.find("linkfile.txt\nis a symbolic link: the file it points to is replaced:\n" +
                        fs::canonical(t.Path("victimfile.txt")).string()) != std::string::npos,
             asked.c_str());
    QCOMPARE(LinkText(t.Path("R/linkdir")), std::string("../victim"));
    QCOMPARE(LinkText(t.Path("R/onlyleft")), std::string("../victim"));
    QCOMPARE(LinkText(t.Path("R/dangling")), std::string("nowhere"));
    QCOMPARE(LinkText(t.Path("R/difflink")), std::string("one"));
    QCOMPARE(LinkText(t.Path("R/linkfile.txt")), std::string("../victimfile.txt"));
    std::ifstream in(t.Path("R/a/f.txt"));
    QCOMPARE(std::string((std::istreambuf_iterator<char>(in)), {}), std::string("left f"));
    // The victim folder as it was; the victim file replaced through its link.
    auto expected = victims;
    expected["../victimfile.txt"] = "left file body";
    QCOMPARE(f.Victims(), expected);
    // The three files below the right links to folders were not copied.
    int failed = 0;
    for (const CopyEntry& e : c.windows.Copy->Run().Items())
      failed += e.Result.rfind(" OK!", 0) != 0;
    QCOMPARE(failed, 3);
  }

  // Dates and attributes only, left to right, onto a link to a file outside
  // the tree: the file it points to keeps its bytes, time and mode; the link
  // gets the source's time as its own, and the log says that a link has no
  // attributes of its own. The row shows the right side as it is: the file
  // behind the link, still different. A pair that differed only by its time
  // is identical afterwards.
  void datesOnlyCopyChangesNothingThroughALink() {
    FcTempTree t;
    LinkFixture f(t);
    constexpr long kLeftTime = 1500000000;
    t.File("L/t.txt", "same", kLeftTime);
    t.File("R/t.txt", "same", 1000000);
    FcTempTree::SetTime(t.Path("L/linkfile.txt"), kLeftTime, 0);
    fs::permissions(t.Path("L/linkfile.txt"), fs::perms::owner_read | fs::perms::group_read);
    struct stat victim {};
    QCOMPARE(::stat(t.Path("victimfile.txt").c_str(), &victim), 0);
    const auto victims = f.Victims();
    Compared c(t);
    Settings.CopyWriteLog = true;
    QVERIFY(c.Run());
    const int linkRow = FolderRowOf(1, "linkfile.txt"), timeRow = FolderRowOf(1, "t.txt");
    QVERIFY(RowHasDifference(linkRow) && RowHasDifference(timeRow));
    const int diffs = c.main.Session().DiffCount;
    Select(c.main, 1, {"linkfile.txt", "t.txt"});
    std::string asked;
    auto answer = AnswerCopyQuestions(c, asked);
    QTimer::singleShot(100, c.windows.Copy.get(), [&] {
      CopyDialog& copy = *c.windows.Copy;
      copy.CopyAttributesCheck->setChecked(true);
      QTest::mouseClick(copy.AttributesOnlyCheck, Qt::LeftButton, {},
                        copy.AttributesOnlyCheck->rect().center());
      QVERIFY(copy.AttributesOnlyCheck->isChecked());
      copy.OkButton->click();
    });
    c.main.CopySelectedFiles();
    answer->stop();
    QVERIFY(asked.empty());
    QCOMPARE(f.Victims(), victims);
    struct stat now {};
    QCOMPARE(::stat(t.Path("victimfile.txt").c_str(), &now), 0);
    QCOMPARE(now.st_mtim.tv_sec, victim.st_mtim.tv_sec);
    QCOMPARE(now.st_mode, victim.st_mode);
    struct stat link {};
    QCOMPARE(::lstat(t.Path("R/linkfile.txt").c_str(), &link), 0);
    QVERIFY(S_ISLNK(link.st_mode));
    QCOMPARE(link.st_mtim.tv_sec, kLeftTime);
    std::ifstream in(c.windows.Logs.LogFileName(LogChannels::CopyLog));
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(log.find("a link has no attributes of its own") != std::string::npos);
    QVERIFY(log.find("was replaced") == std::string::npos);
    // The row: the file behind the link, as it was, and still different.
    QCOMPARE(GetRowSize(2, linkRow), std::int64_t(std::string("victim file").size()));
    QVERIFY(GetRowTime(2, linkRow) != GetRowTime(1, linkRow));
    QVERIFY(RowHasDifference(linkRow));
    // Only the time differed: now nothing does.
    QCOMPARE(GetRowTime(2, timeRow), GetRowTime(1, timeRow));
    QVERIFY(!RowHasDifference(timeRow));
    QCOMPARE(c.main.Session().DiffCount, diffs - 1);
    QCOMPARE(c.windows.CompareDialog->DiffCount, diffs - 1);
  }

  // A folder pair list has no single root: each row keeps to the folders of
  // its own list line. A left-only file below a folder that is a link on the
  // right is not copied through that link, deleting acts on the links, and a
  // list folder emptied by the delete stays (only folders below it go).
  void listModeKeepsEachRowInItsListLinesTree() {
    FcTempTree t;
    LinkFixture f(t);
    t.File("L2/sub/only.txt", "two", 1000000);
    t.File("R2/sub/only.txt", "two", 1000000);
    // A list folder named through a link above it: its tree starts below.
    t.File("L3/new/x.txt", "three", 1000000);
    t.File("real/R3/keep.txt", "keep", 1000000);
    f.Link("real", "via");
    const auto victims = f.Victims();
    std::ofstream(t.Path("list.fpl")) << t.Path("L") << "/*  " << t.Path("R") << "  +s\n"
                                      << t.Path("L2") << "/*  " << t.Path("R2") << "  +s\n"
                                      << t.Path("L3") << "/*  " << t.Path("via/R3") << "  +s\n";
    FreshSettings settings(t, false, false);
    Settings.FolderUsePairList = true;
    Settings.PairListHistory[0] = t.Path("list.fpl");
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    windows.Logs.SetLogFileBase(t.Path("log"));
    windows.Attach(main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));

    Select(main, 1, {"onlyleft/new.txt", "linkdir/own.txt", "a/f.txt", "new/x.txt"});
    std::string asked;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &main, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* q = qobject_cast<FileReplaceDialog*>(modal)) {
        asked += q->FileNameText->text().toStdString() + "|";
        q->AnswerYesButton->click();
      } else if (auto* e = qobject_cast<ErrorDialog*>(modal)) {
        e->AnswerNoToAllButton->click();
      } else if (windows.Copy->Run().CopyState == cstStopped && windows.Copy->isVisible()) {
        windows.Copy->hide();
      }
    });
    answer.start(20);
    QTimer::singleShot(100, windows.Copy.get(), [&] { windows.Copy->OkButton->click(); });
    main.CopySelectedFiles();
    answer.stop();
    QCOMPARE(f.Victims(), victims);
    QCOMPARE(LinkText(t.Path("R/onlyleft")), std::string("../victim"));
    QCOMPARE(LinkText(t.Path("R/linkdir")), std::string("../victim"));
    std::ifstream in(t.Path("R/a/f.txt"));
    QCOMPARE(std::string((std::istreambuf_iterator<char>(in)), {}), std::string("left f"));
    std::ifstream in3(t.Path("real/R3/new/x.txt"));
    QCOMPARE(std::string((std::istreambuf_iterator<char>(in3)), {}), std::string("three"));
    int failed = 0;
    for (const CopyEntry& e : windows.Copy->Run().Items()) failed += e.Result.rfind(" OK!", 0) != 0;
    QCOMPARE(failed, 2);

    Select(main, 2, {"linkdir -> ../victim", "onlyleft -> ../victim", "sub/only.txt"});
    DeleteListDialog& list = *windows.DeleteListWindow;
    {
      DeleteListAnswers answers(list, list.AnswerYesButton);
      main.DeleteFilesOrClosePair();
    }
    QCOMPARE(list.Result().Deleted, 3);
    QVERIFY(Gone(t.Path("R/linkdir")));
    QVERIFY(Gone(t.Path("R/onlyleft")));
    QVERIFY(Gone(t.Path("R2/sub")));
    QVERIFY(fs::is_directory(fs::symlink_status(t.Path("R2"))));  // the list line's folder
    QCOMPARE(f.Victims(), victims);
  }

  // Right to left: links arrive as links, a folder never gives way to one.
  void copyRightToLeftRecreatesLinks() {
    FcTempTree t;
    LinkFixture f(t);
    const auto victims = f.Victims();
    const auto leftFolder = LinkFixture::Snapshot(t.Path("L/linkdir"));
    Compared c(t, true);
    QVERIFY(c.Run());
    Select(c.main, 2,
           {"linkdir -> ../victim", "difflink -> two", "linkfile.txt", "a/f.txt", "a/loop -> .."});
    std::string asked;
    auto answer = AnswerCopyQuestions(c, asked);
    QTimer::singleShot(100, c.windows.Copy.get(), [&] { c.windows.Copy->OkButton->click(); });
    c.main.CopySelectedFiles();
    answer->stop();
    QVERIFY(asked.empty());  // overwriting without questions
    QCOMPARE(LinkFixture::Snapshot(t.Path("L/linkdir")), leftFolder);
    QVERIFY(!IsLink(t.Path("L/linkdir")));
    QCOMPARE(LinkText(t.Path("L/difflink")), std::string("two"));
    QCOMPARE(LinkText(t.Path("L/linkfile.txt")), std::string("../victimfile.txt"));
    QCOMPARE(LinkText(t.Path("L/a/loop")), std::string(".."));
    std::ifstream in(t.Path("L/a/f.txt"));
    QCOMPARE(std::string((std::istreambuf_iterator<char>(in)), {}), std::string("right f!"));
    QCOMPARE(f.Victims(), victims);
  }
};

QTEST_MAIN(TstFolderLinks)
#include "tst_FolderLinks.moc"
