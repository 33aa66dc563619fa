/*
 * Exercises RunDeleteList, which takes rows of paths and deletes each file either for good or
 * through a trash function. It can also remove the folders that deletions leave empty, up to but
 * not including a given root. It asks DeleteAnswers before deleting hidden or write-protected
 * files and remembers sticky answers per kind. It reports progress through the DeleteHooks
 * callbacks and returns a DeleteResult with counts and log lines that the text helpers turn into
 * summaries and warnings. The trash function is process-wide state set by ffSetTrashFunction, so
 * each test that replaces it puts nullptr back right after its run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "DeepTree.h"
#include "FcTempTree.h"
#include "foldercompare/DeleteList.h"
#include "foundation/files/FileOps.h"

namespace fs = std::filesystem;

namespace {

// symlink_status does not follow links, so a link counts as existing even when it dangles, and the
// link test can check that R/linkfile itself is gone rather than its target.
bool Exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }

// Rows start at 10 so they cannot be mistaken for list indices; {"a.txt", "sub/c.txt"} gives rows
// 10 and 11. The third field is always 0 here.
std::vector<DeleteItem> Items(const FcTempTree& t, std::initializer_list<const char*> rels) {
  std::vector<DeleteItem> items;
  int row = 10;
  for (const char* r : rels) items.push_back({row++, t.Path(r), 0});
  return items;
}

// Collects, in call order, the rows passed to the Deleted hook; the lambda captures this, so the
// Recorder must outlive the run.
struct Recorder {
  std::vector<int> Rows;
  DeleteHooks Hooks() {
    DeleteHooks h;
    h.Deleted = [this](int row) { Rows.push_back(row); };
    return h;
  }
};

}  // namespace

TEST(DeleteList, DeletesExactlyTheGivenFilesAndNoMore) {
  FcTempTree t;
  t.File("a.txt", "a");
  t.File("b.txt", "b");
  t.File("sub/c.txt", "c");
  t.File("sub/d.txt", "d");
  DeleteAnswers answers;
  Recorder rec;
  // Second argument false deletes for good instead of using the trash; third argument true asks
  // for emptied folders to be removed below t.Root().
  DeleteResult r =
      RunDeleteList(Items(t, {"a.txt", "sub/c.txt"}), false, true, t.Root(), answers, rec.Hooks());
  EXPECT_EQ(r.Deleted, 2);
  EXPECT_EQ(r.NotDeleted, 0);
  EXPECT_FALSE(Exists(t.Path("a.txt")));
  EXPECT_FALSE(Exists(t.Path("sub/c.txt")));
  EXPECT_TRUE(Exists(t.Path("b.txt")));
  EXPECT_TRUE(Exists(t.Path("sub/d.txt")));
  EXPECT_TRUE(Exists(t.Path("sub")));  // not empty: stays
  EXPECT_EQ(r.FoldersDeleted, 0);
  // Deleted fires once per removed file, in list order.
  EXPECT_EQ(rec.Rows, (std::vector<int>{10, 11}));
}

TEST(DeleteList, EmptiedFoldersGoUpToButNotIncludingTheRoot) {
  FcTempTree t;
  t.File("root/x/y/only.txt", "1");
  t.File("root/keep.txt", "k");
  DeleteAnswers answers;
  std::vector<std::pair<int, int>> removed;
  DeleteHooks h;
  h.FolderRemoved = [&](int row, int levels) { removed.push_back({row, levels}); };
  DeleteResult r =
      RunDeleteList(Items(t, {"root/x/y/only.txt"}), false, true, t.Path("root"), answers, h);
  // Deleting only.txt empties y and then x, which are two folders; root still holds keep.txt.
  EXPECT_EQ(r.FoldersDeleted, 2);
  EXPECT_FALSE(Exists(t.Path("root/x")));
  EXPECT_TRUE(Exists(t.Path("root")));
  // Both removals are credited to row 10, with levels counting up from the file: y at 1, x at 2.
  EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{10, 1}, {10, 2}}));
  // The compare root itself is never removed, even when it became empty.
  fs::remove(t.Path("root/keep.txt"));
  t.File("root/last.txt", "l");
  // root now holds only last.txt, so the run leaves it empty, yet it is kept and FoldersDeleted
  // stays 0.
  r = RunDeleteList(Items(t, {"root/last.txt"}), false, true, t.Path("root"), answers, {});
  EXPECT_EQ(r.FoldersDeleted, 0);
  EXPECT_TRUE(Exists(t.Path("root")));
  // Without the option nothing but files goes.
  t.File("root/z/f.txt", "f");
  r = RunDeleteList(Items(t, {"root/z/f.txt"}), false, false, t.Path("root"), answers, {});
  EXPECT_TRUE(Exists(t.Path("root/z")));
}

TEST(DeleteList, FailuresAreLoggedAndAFolderWithAKeptFileStays) {
  FcTempTree t;
  t.File("r/a/gone.txt", "1");
  t.File("r/a/.kept", "2");
  DeleteAnswers answers;
  // Answering edNo keeps the hidden .kept, which also keeps folder a.
  answers.Ask = [](const std::string&, int) { return edNo; };
  DeleteResult r = RunDeleteList(Items(t, {"r/a/gone.txt", "r/a/.kept", "r/a/missing.txt"}), false,
                                 true, t.Path("r"), answers, {});
  EXPECT_EQ(r.Deleted, 1);
  // NotDeleted counts both the declined .kept and the missing file, but Failed counts only the
  // missing one, since a user's refusal is not a failure.
  EXPECT_EQ(r.NotDeleted, 2);
  EXPECT_EQ(r.Failed, 1);
  EXPECT_EQ(r.FoldersDeleted, 0);
  EXPECT_TRUE(Exists(t.Path("r/a/.kept")));
  ASSERT_EQ(r.Log.size(), 5u);
  EXPECT_NE(r.Log[3].find(" => NOT deleted!"), std::string::npos);
  EXPECT_EQ(r.Log[4].rfind("       ==> Delete Error 2", 0), 0u) << r.Log[4];
  // The warning and summary take the list size (3) and pick plural wording from the counts.
  EXPECT_EQ(DeleteFailureWarning(3, r),
            "One or more files couldn't be deleted!\n(these files are still selected)");
  EXPECT_EQ(DeleteSummary(3, r), "Following 1 files deleted, but 2 not deleted:");
}

namespace {
// FakeTrash is passed as a plain function pointer and cannot capture, so its target folder lives
// in a global.
std::string g_trashDir;
bool FakeTrash(const std::string& name) {
  std::error_code ec;
  // The error_code overload of rename reports failure as a false return instead of an exception.
  fs::rename(name, g_trashDir + fs::path(name).filename().string(), ec);
  return !ec;
}
bool NoTrash(const std::string&) { return false; }
}  // namespace

TEST(DeleteList, TrashMovesAndAFailingTrashNeverDeletesForGood) {
  FcTempTree t;
  g_trashDir = t.Folder("trash");
  t.File("d/a.txt", "a");
  t.File("d/b.txt", "b");
  DeleteAnswers answers;
  ffSetTrashFunction(&FakeTrash);
  // A trash run with folder removal off and an empty root.
  DeleteResult r = RunDeleteList(Items(t, {"d/a.txt"}), true, false, "", answers, {});
  EXPECT_EQ(r.Deleted, 1);
  EXPECT_TRUE(Exists(g_trashDir + "a.txt"));
  // No trash on this system: the file stays where it is and is reported.
  ffSetTrashFunction(&NoTrash);
  // With a trash that always refuses, the file is neither moved nor deleted for good: Failed
  // becomes 1 and the file stays.
  r = RunDeleteList(Items(t, {"d/b.txt"}), true, true, t.Root(), answers, {});
  // Reset at once so the refusing trash cannot reach later tests.
  ffSetTrashFunction(nullptr);
  EXPECT_EQ(r.Deleted, 0);
  EXPECT_EQ(r.Failed, 1);
  EXPECT_TRUE(Exists(t.Path("d/b.txt")));
  EXPECT_EQ(DeleteSummary(1, r), "Didn't delete the following file:");
  EXPECT_EQ(DeleteFailureWarning(1, r), "The file couldn't be deleted!");
}

TEST(DeleteList, StickyAnswersPerKind) {
  FcTempTree t;
  t.File(".h1", "1");
  t.File(".h2", "2");
  t.File(".h3", "3");
  std::string ro = t.File("ro.txt", "r");
  ::chmod(ro.c_str(), 0444);
  std::vector<std::pair<std::string, int>> asked;
  DeleteAnswers answers;
  answers.Ask = [&](const std::string& p, int kind) {
    asked.push_back({fs::path(p).filename().string(), kind});
    // edYesAll for the hidden kind makes the answer sticky, so .h2 and .h3 are deleted without
    // being asked.
    return kind == dkHidden ? edYesAll : edYes;
  };
  DeleteResult r =
      RunDeleteList(Items(t, {".h1", ".h2", ".h3", "ro.txt"}), false, false, "", answers, {});
  EXPECT_EQ(r.Deleted, 4);
  ASSERT_EQ(asked.size(), 2u);  // one question for the hidden files, one for the read-only
  EXPECT_EQ(asked[0], (std::pair<std::string, int>{".h1", dkHidden}));
  EXPECT_EQ(asked[1], (std::pair<std::string, int>{"ro.txt", dkWriteProtected}));
}

TEST(DeleteList, NoKeepsTheFileAndCancelStopsTheRun) {
  FcTempTree t;
  t.File(".keep", "1");
  t.File("plain.txt", "p");
  t.File(".stop", "s");
  t.File("after.txt", "a");
  DeleteAnswers answers;
  // Only the hidden .keep leads to a question; plain.txt is deleted without one.
  answers.Ask = [](const std::string&, int) { return edNo; };
  DeleteResult r = RunDeleteList(Items(t, {".keep", "plain.txt"}), false, false, "", answers, {});
  EXPECT_TRUE(Exists(t.Path(".keep")));
  EXPECT_FALSE(Exists(t.Path("plain.txt")));
  EXPECT_EQ(r.NotDeleted, 1);
  EXPECT_EQ(r.Failed, 0);  // kept by the user: no failure warning
  EXPECT_EQ(DeleteFailureWarning(2, r), "");
  EXPECT_EQ(r.Log[1], "       ==> Hidden file, canceled by user <==");
  // Reset before the second run so no answer stored by the first run is carried into it.
  answers.Reset();
  answers.Ask = [](const std::string&, int) { return edCancelAll; };
  r = RunDeleteList(Items(t, {".stop", "after.txt"}), false, true, t.Root(), answers, {});
  EXPECT_TRUE(r.Cancelled);
  EXPECT_TRUE(Exists(t.Path(".stop")));
  EXPECT_TRUE(Exists(t.Path("after.txt")));
  // edCancelAll is stored for each of the four kinds 0 to 3.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(answers.Get(k), edCancelAll);
}

TEST(DeleteList, CancelBetweenFilesKeepsTheRest) {
  FcTempTree t;
  t.File("1", "1");
  t.File("2", "2");
  t.File("3", "3");
  DeleteAnswers answers;
  int calls = 0;
  DeleteHooks h;
  // The first check returns false, so file "1" is deleted; the second returns true and the run
  // stops before "2".
  h.CancelRequested = [&] { return ++calls > 1; };
  DeleteResult r = RunDeleteList(Items(t, {"1", "2", "3"}), false, false, "", answers, h);
  EXPECT_TRUE(r.Cancelled);
  EXPECT_EQ(r.Deleted, 1);
  EXPECT_TRUE(Exists(t.Path("2")));
  EXPECT_TRUE(Exists(t.Path("3")));
}

TEST(DeleteList, LinesAndTexts) {
  // Rows print one-based and right-aligned to five digits, followed by a sign for the kind: ' '
  // for 0, ':' for 1, '-' for 2.
  EXPECT_EQ(DelListLine(0, 0, "/a b"), "    1: /a b");
  EXPECT_EQ(DelListLine(41, 1, "/x"), "   42::/x");
  EXPECT_EQ(DelListLine(999998, 2, "/y"), "999999:-/y");  // wider rows are not cut
  EXPECT_EQ(DeleteQuestion(1), "Delete the following file?");
  EXPECT_EQ(DeleteQuestion(3), "Delete the following 3 files?");
  EXPECT_STREQ(DeleteKindWord(1), "write protected");
  DeleteResult r;
  r.Deleted = 3;
  EXPECT_EQ(DeleteSummary(3, r), "Following 3 files deleted:");
  EXPECT_EQ(FoldersDeletedText(2), "2 folders deleted");
  EXPECT_EQ(DriveClassOf("/tmp/x"), 0);
}

// A file deeper than one path reaches is deleted, and the folders it leaves
// empty go too, up to the root.
TEST(DeleteList, DeletesInTreesDeeperThanAPath) {
  FcTempTree t;
  // 45 names of 100 bytes, each with its slash, add 4545 bytes, more than PATH_MAX, so the chain
  // is built relative to open folder handles.
  const std::string name(100, 'd');
  constexpr int depth = 45;
  const int root = ::open(t.Folder("root").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int deep = deeptree::MakeChain(root, name, depth);
  ASSERT_GE(deep, 0);
  ASSERT_TRUE(deeptree::WriteAt(deep, "f.txt", "x"));
  ::close(deep);
  std::string path = t.Path("root");
  for (int i = 0; i < depth; ++i) path += "/" + name;
  path += "/f.txt";
  ASSERT_GT(path.size(), std::size_t{PATH_MAX});
  DeleteAnswers answers;
  DeleteResult r = RunDeleteList({{0, path, 0}}, false, true, t.Path("root"), answers, {});
  EXPECT_EQ(r.Deleted, 1);
  // All 45 chain folders are removed bottom-up, leaving root empty but present.
  EXPECT_EQ(r.FoldersDeleted, depth);
  EXPECT_TRUE(fs::is_empty(t.Path("root")));
  ::close(root);
}

// Where the trash cannot be had the log says so, and the file stays.
TEST(DeleteList, ATrashThatCannotBeHadIsNamedInTheLog) {
  FcTempTree t;
  // blocker is a plain file, so a data folder below it can never be created.
  t.File("blocker", "x");
  const std::string f = t.File("d/a.txt", "a");
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", t.Path("blocker/data").c_str(), 1);
  // nullptr selects the default trash, which here must use the blocked XDG_DATA_HOME.
  ffSetTrashFunction(nullptr);
  DeleteAnswers answers;
  DeleteResult r = RunDeleteList({{4, f, 0}}, true, true, t.Root(), answers, {});
  // The variable is restored before any expectation, so a failing check cannot leave it changed
  // for other tests.
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.Failed, 1);
  EXPECT_TRUE(Exists(f));
  ASSERT_EQ(r.Log.size(), 2u);
  EXPECT_EQ(r.Log[1], "       ==> Move to Trashcan failed: Delete Error 3: Path not found <==");
}

// Below the root no link is followed: a path through a link to a folder is
// not deleted (nor its folders removed), and a link to a write-protected
// file is deleted itself without a question, its file untouched.
TEST(DeleteList, NothingIsDeletedThroughALink) {
  FcTempTree t;
  t.File("victim/v1.txt", "v");
  t.File("victim/deep/v2.txt", "v");
  t.File("victimfile", "ro");
  ASSERT_EQ(::chmod(t.Path("victimfile").c_str(), 0444), 0);
  t.Folder("R");
  fs::create_symlink("../victim", t.Path("R/linkdir"));
  for (bool toTrash : {false, true}) {
    // Recreated on each pass because the previous pass deleted the link.
    fs::create_symlink("../victimfile", t.Path("R/linkfile"));
    DeleteAnswers answers;
    int asked = 0;
    answers.Ask = [&](const std::string&, int) {
      ++asked;
      return edYes;
    };
    // A trash that takes what it is given away, as the real one does.
    ffSetTrashFunction([](const std::string& name) { return ::unlink(name.c_str()) == 0; });
    const std::vector<DeleteItem> items =
        Items(t, {"R/linkdir/v1.txt", "R/linkdir/deep/v2.txt", "R/linkfile"});
    const DeleteResult r = RunDeleteList(items, toTrash, true, t.Path("R"), answers, {});
    ffSetTrashFunction(nullptr);
    EXPECT_EQ(r.Deleted, 1);
    EXPECT_EQ(r.NotDeleted, 2);
    EXPECT_EQ(r.FoldersDeleted, 0);
    // No question is asked, even though the link's target is write protected.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Exists(t.Path("victim/v1.txt")));
    EXPECT_TRUE(Exists(t.Path("victim/deep/v2.txt")));
    EXPECT_TRUE(Exists(t.Path("R/linkdir")));
    EXPECT_FALSE(Exists(t.Path("R/linkfile")));
    struct stat st {};
    ASSERT_EQ(::stat(t.Path("victimfile").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
}
