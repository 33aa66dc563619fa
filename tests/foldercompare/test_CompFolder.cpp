/*
 * Tests the folder compare run and the batch command built on it. Each test builds small trees in
 * its own temporary folder, runs a compare, and reads the result from the global Entries rows:
 * index 1 is the left side, index 2 the right, and EntryCount is the number of rows. The checks
 * cover statuses, marks, the differs flag, the counters and the limit row. The batch tests pass
 * argument lists to BatchCompareFolders and check its exit code and printed lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FcTempTree.h"
#include "foldercompare/BatchFolders.h"
#include "foldercompare/CompFolder.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/ffFileInfo.h"

namespace {

class NoPrompt : public IErrorPrompter {
 public:
  TErrorDecision Ask(const TErrorQuestion&) override { return edNo; }
};

// One compared name: each side's status, the larger of the two marks, and whether the left entry
// is flagged as differing.
struct Row {
  TEntryStatus l, r;
  int mark;
  bool differs;
};

// Runs a compare of two folders of t and returns the entries by name.
class CompFolderTest : public ::testing::Test {
 protected:
  // A 2-second tolerance makes tolerated.txt, which is 2 seconds newer on the right, equal, while
  // time.txt, which is 10 seconds newer, still differs.
  void SetUp() override { SetTimeTolerance(2); }

  // Builds a fresh retry policy, log, host and run for each call and saves ok, counters and the
  // limit flag in the fixture. Rows are keyed by the left entry's text, such as "sub/deep.txt".
  // This works for right-only names too, because the left side still has a row for them.
  std::map<std::string, Row> Compare(const std::string& l, const std::string& r,
                                     int limit = 999999) {
    TRetryPolicy retry(
        prompter, [](int) {}, [](int) { return 0; });
    retry.SetSettings({0, 0, 0, false});
    TLogChannels logs(t.Path("log"));
    ICmpFolderHost host;
    TCmpFolderRun run(settings, retry, logs, host);
    run.EntryLimit = limit;
    TCmpFolderOptions opt;
    opt.FolderL = l;
    opt.FolderR = r;
    opt.Interactive = interactive;
    ok = run.CompareFolders(opt);
    counters = run.Counters();
    maxEntry = run.MaxEntryHit();
    std::map<std::string, Row> out;
    // Entries[1] and Entries[2] are parallel: row i on the left and row i on the right describe
    // the same name.
    for (int i = 0; i < EntryCount; ++i) {
      const TViewEntry* a = Entries[1][i];
      const TViewEntry* b = Entries[2][i];
      out[a->Text] = {a->Status, b->Status, std::max(a->Mark, b->Mark), a->Differs != 0};
    }
    return out;
  }

  FcTempTree t;
  TSettings settings;
  NoPrompt prompter;
  bool interactive = false;
  bool ok = false;
  bool maxEntry = false;
  TCmpCounters counters;
};

// Each pair differs in one way only (content, size, time, attributes or presence), so each row
// shows which mark and flag that one difference gives.
TEST_F(CompFolderTest, StatusesMarksAndDifferences) {
  settings.FCContent = 8;
  settings.FCDateTime = true;
  settings.FCAttr = 1;
  t.File("L/same.txt", "abc", 1000000);
  t.File("R/same.txt", "abc", 1000000);
  t.File("L/content.txt", "abc", 1000000);
  t.File("R/content.txt", "abd", 1000000);
  t.File("L/size.txt", "abc", 1000000);
  t.File("R/size.txt", "abcd", 1000000);
  t.File("L/time.txt", "abc", 1000000);
  t.File("R/time.txt", "abc", 1000010);
  t.File("L/tolerated.txt", "abc", 1000000);
  t.File("R/tolerated.txt", "abc", 1000002);
  t.File("L/attr.txt", "abc", 1000000);
  t.File("R/attr.txt", "abc", 1000000);
  // Taking away the owner's write permission on the right copy leaves content and time equal, so
  // only the attributes differ.
  std::filesystem::permissions(t.Path("R/attr.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  t.File("L/leftonly.txt", "x");
  t.File("R/rightonly.txt", "y");
  t.File("L/sub/deep.txt", "x");
  // The right side has an empty sub folder, so deep.txt is missing there only as a file, not with
  // its whole path.
  t.Folder("R/sub");
  auto rows = Compare(t.Path("L"), t.Path("R"));
  ASSERT_TRUE(ok);
  struct Expect {
    std::string name;
    Row row;
  } expect[] = {
      {"same.txt", {0, 0, 0, false}},      {"content.txt", {0, 0, 0, true}},
      {"size.txt", {0, 0, 2, true}},       {"time.txt", {0, 0, 3, true}},
      {"tolerated.txt", {0, 0, 0, false}}, {"attr.txt", {0, 0, 1, true}},
      {"leftonly.txt", {0, 2, 2, true}},   {"rightonly.txt", {2, 0, 2, true}},
      {"sub/", {6, 6, 0, true}},           {"sub/deep.txt", {0, 2, 2, true}},
  };
  for (const Expect& e : expect) {
    ASSERT_TRUE(rows.count(e.name)) << e.name;
    const Row& r = rows[e.name];
    EXPECT_EQ(r.l, e.row.l) << e.name;
    EXPECT_EQ(r.r, e.row.r) << e.name;
    EXPECT_EQ(r.mark, e.row.mark) << e.name;
    EXPECT_EQ(r.differs, e.row.differs) << e.name;
  }
  // Seven files differ (content, size, time, attr, leftonly, rightonly, sub/deep), while the
  // differing sub/ folder is not counted. Eight files exist on the left.
  EXPECT_EQ(counters.Diffs, 7);
  // The bytes add up to 41: five pairs of 3+3 give 30, size.txt gives 3+4, and leftonly.txt and
  // deep.txt each count 1 twice.
  EXPECT_EQ(counters.FilesL, 8);
  // The bytes of each pair count once: both sizes, or twice a lone left file.
  EXPECT_EQ(counters.BytesCompared, 2 * 3 * 5 + 3 + 4 + 2 * 1 + 2 * 1);
}

// With the date compare off, the time difference still gets its mark but does not set differs or
// count as a difference.
TEST_F(CompFolderTest, TimeOnlyDifferenceCountsOnlyWithDateCompare) {
  settings.FCDateTime = false;
  t.File("L/time.txt", "abc", 1000000);
  t.File("R/time.txt", "abc", 1000010);
  auto rows = Compare(t.Path("L"), t.Path("R"));
  EXPECT_EQ(rows["time.txt"].mark, 3);
  EXPECT_FALSE(rows["time.txt"].differs);
  EXPECT_EQ(counters.Diffs, 0);
}

// The three rows are a.txt, deep/ and deep/b.txt. a.txt is only missing as a file because the L1
// root exists, while deep/b.txt lacks its whole left folder.
TEST_F(CompFolderTest, RightOnlyFilesAreFoundEverywhere) {
  settings.FCSubDir = true;
  // Empty left root, and a left folder whose files are all filtered out.
  t.Folder("L1");
  t.File("R1/a.txt", "1");
  t.File("R1/deep/b.txt", "2");
  auto rows = Compare(t.Path("L1"), t.Path("R1"));
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows["a.txt"].l, esFileNotFound);
  EXPECT_EQ(rows["deep/b.txt"].l, esPathNotFound);  // its left folder is missing
  EXPECT_TRUE(rows["deep/"].differs);

  // The second run keeps FCSubDir from the first. The left sub folder exists but its files are all
  // filtered out, and a right-only file below it must still be listed.
  settings.FCExclLarger = true;  // every left file is filtered out
  settings.FCLarger = 0;
  t.File("L2/sub/big.txt", "123");
  t.File("R2/sub/big.txt", "123");
  t.File("R2/sub/new.txt", "");
  rows = Compare(t.Path("L2"), t.Path("R2"));
  ASSERT_TRUE(rows.count("sub/new.txt"));
  EXPECT_EQ(rows["sub/new.txt"].l, esFileNotFound);
  EXPECT_EQ(rows["sub/new.txt"].r, esOK);
}

// When the right folder does not exist and interactive is off, the run returns false, makes no
// rows and leaves the state idle.
TEST_F(CompFolderTest, MissingRightFolder) {
  t.File("L/a.txt", "1");
  // Without a person to ask, the run does not start.
  EXPECT_TRUE(Compare(t.Path("L"), t.Path("none")).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(CmpFolderState, cfsIdle);
  // Asked and continued: every left file is present only on the left, with
  // the right side's path not found.
  struct Yes : ICmpFolderHost {
    // Answering yes to the continue question lets the run go on with the right side missing.
    bool AskContinue(const std::string&) override { return true; }
  };
  TRetryPolicy retry(
      prompter, [](int) {}, [](int) { return 0; });
  TLogChannels logs(t.Path("log"));
  Yes host;
  TCmpFolderRun run(settings, retry, logs, host);
  TCmpFolderOptions opt;
  opt.FolderL = t.Path("L");
  opt.FolderR = t.Path("none");
  opt.Interactive = true;
  ASSERT_TRUE(run.CompareFolders(opt));
  ASSERT_EQ(EntryCount, 1);
  EXPECT_EQ(Entries[2][0]->Status, esPathNotFound);
  EXPECT_EQ(Entries[1][0]->Status, esOK);
}

// The reader fails to open left a.txt and right b.txt and opens every other path. Each pair
// therefore has one failing side, which gives two errors and two differences.
TEST_F(CompFolderTest, LeftFileThatCannotBeOpenedAndRightOpenFailure) {
  settings.FCContent = 8;
  t.File("L/a.txt", "12");
  t.File("R/a.txt", "12");
  t.File("L/b.txt", "12");
  t.File("R/b.txt", "12");
  struct Failing : IBlockReader {
    int Open(const std::string& path, bool, bool, int& err) override {
      err = 5;
      return path.find("/L/a.txt") != std::string::npos ||
                     path.find("/R/b.txt") != std::string::npos
                 ? -1
                 : 0;
    }
    bool Read(int, std::int64_t, char*, int, int& got, int&) override {
      got = 0;
      return true;
    }
    void Close(int) override {}
  } reader;
  TRetryPolicy retry(
      prompter, [](int) {}, [](int) { return 0; });
  retry.SetSettings({0, 0, 0, false});
  TLogChannels logs(t.Path("log"));
  ICmpFolderHost host;
  TCmpFolderRun run(settings, retry, logs, host, reader);
  TCmpFolderOptions opt;
  opt.FolderL = t.Path("L");
  opt.FolderR = t.Path("R");
  ASSERT_TRUE(run.CompareFolders(opt));
  ASSERT_EQ(EntryCount, 2);
  EXPECT_EQ(Entries[1][0]->Status, esOpenError);  // a.txt left
  EXPECT_EQ(Entries[2][0]->Status, esOK);
  EXPECT_EQ(Entries[2][1]->Status, esOpenError);  // b.txt right
  EXPECT_EQ(run.Counters().Diffs, 2);
  EXPECT_EQ(run.Counters().Errors, 2);
}

// With a limit of 5, six files plus a chain of four folders exceed it. The run must stop, add the
// info row, and keep EntryCount at most 6.
TEST_F(CompFolderTest, MaxEntryStopsTheRunWithTheInfoRowAndNoOverrun) {
  settings.FCSubDir = true;
  for (int i = 0; i < 6; ++i) t.File("L/f" + std::to_string(i), "x");
  t.File("L/a/b/c/d/deep.txt", "x");  // a chain of four folders near the limit
  t.Folder("R");
  auto rows = Compare(t.Path("L"), t.Path("R"), 5);
  EXPECT_TRUE(maxEntry);
  EXPECT_LE(EntryCount, 6);
  ASSERT_TRUE(rows.count(kMaxEntryText));
  EXPECT_EQ(rows[kMaxEntryText].l, esInfo);
  EXPECT_TRUE(rows[kMaxEntryText].differs);
  EXPECT_GT(counters.Diffs, 0);
}

// Sixty nested d/ folders plus the file make 61 rows. The file is at level 60, and its parent is
// the row just before it, the deepest folder.
TEST_F(CompFolderTest, DeepTreeGrowsLevelParents) {
  settings.FCSubDir = true;
  std::string deep;
  for (int i = 0; i < 60; ++i) deep += "d/";
  t.File("L/" + deep + "x.txt", "1");
  t.File("R/" + deep + "x.txt", "1");
  auto rows = Compare(t.Path("L"), t.Path("R"));
  EXPECT_EQ(rows.size(), 61u);
  EXPECT_EQ(counters.Diffs, 0);
  EXPECT_EQ(Entries[1][60]->Level, 60);
  EXPECT_EQ(Entries[1][60]->Parent, 59);
}

// The 200-character folder and 240-character name together exceed 400 characters, and the row's
// text must still hold the full relative path.
TEST_F(CompFolderTest, LongNamesAreKeptWhole) {
  std::string name(240, 'n');
  std::string folder(200, 'f');
  t.File("L/" + folder + "/" + name, "1");
  t.File("R/" + folder + "/" + name, "2");
  settings.FCSubDir = true;
  settings.FCContent = 8;
  auto rows = Compare(t.Path("L"), t.Path("R"));
  ASSERT_TRUE(rows.count(folder + "/" + name));
  EXPECT_TRUE(rows[folder + "/" + name].differs);
}

// The batch command through its function: exit codes and texts.
class BatchFoldersTest : public CompFolderTest {
 protected:
  // Puts the program name in front of the arguments, clears the lines, and collects each printed
  // line before returning the exit code.
  int Batch(std::vector<std::string> args) {
    args.insert(args.begin(), "tarvik");
    TBatchParams params(args);
    lines.clear();
    return BatchCompareFolders(params, [&](const std::string& s) { lines.push_back(s); });
  }
  std::vector<std::string> lines;
};

// Adding /cs brings sub/b.txt into the result and makes the folders unequal (code 1). Excluding it
// again with /ep "b*.*" or /ef sub returns 0. A missing first folder gives 2, a file given as the
// second folder gives 3, and an empty name gives 9.
TEST_F(BatchFoldersTest, ExitCodesAndTexts) {
  t.File("L/a.txt", "1", 1000000);
  t.File("R/a.txt", "1", 1000000);
  t.File("L/sub/b.txt", "1");
  t.File("file", "x");
  ::Settings.FCUseFPL = true;  // the command line's pair is compared all the same
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R")}), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"Folders are equal"});
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ld"}), 1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Folders are NOT equal: 1 different files!");
  EXPECT_EQ(lines[1], "Folder1: " + t.Path("L") + "/");
  // The fourth line lists the differing file with its number, and the fifth reports that the right
  // sub folder is missing.
  EXPECT_EQ(lines[3].substr(0, 5), "1:   ");
  EXPECT_NE(lines[3].find("sub/b.txt"), std::string::npos);
  EXPECT_NE(lines[4].find(" Path not found: "), std::string::npos);  // no right "sub"
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ep", "\"b*.*\""}), 0);
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ef", "sub"}), 0);
  EXPECT_EQ(Batch({"/d", t.Path("none"), t.Path("R")}), 2);
  EXPECT_EQ(lines,
            std::vector<std::string>{"ERROR: Folder1  [" + t.Path("none") + "]  not found!"});
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("file")}), 3);
  EXPECT_EQ(lines[0].substr(0, 15), "ERROR: Folder2 ");
  // The global Settings changed above are reset after this call so later tests start from
  // defaults.
  EXPECT_EQ(Batch({"/d", "", t.Path("R")}), 9);
  EXPECT_EQ(lines, std::vector<std::string>{"ERROR: Invalid Foldername!"});
  ::Settings = TSettings();
}

}  // namespace
