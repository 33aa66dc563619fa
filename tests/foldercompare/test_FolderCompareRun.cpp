#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "CompareRunRig.h"
#include "FcTempTree.h"
#include "foldercompare/FolderCompareRun.h"
#include "foldercompare/LogChannel.h"
#include "foldercompare/LogFilter.h"
#include "foundation/files/FileInfo.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

namespace {

std::string Slurp(const std::string& path);

struct Row {
  EntryStatus l, r;
  int mark;
  bool differs;
};

// Runs compares of folders of t; Compare returns the entries by name.
class FolderCompareRunTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeTolerance(2); }

  // A run on the fixture's settings with its logs in t. host: a silent one
  // unless given; asker: the fixture's prompter that answers "no" unless
  // given; reader: the files' own unless a test fakes failures.
  std::unique_ptr<RunRig> NewRun(IFolderCompareHost* host = nullptr,
                                 IErrorPrompter* asker = nullptr, IBlockReader* reader = nullptr) {
    return std::make_unique<RunRig>(settings, asker ? *asker : prompter, t.Path("log"),
                                    host ? *host : silentHost,
                                    reader ? *reader : SystemBlockReader());
  }

  // The same file at rel below L and R of t; mtime as FcTempTree::File.
  void Same(const std::string& rel, const std::string& bytes, long mtime = -1) {
    t.File("L/" + rel, bytes, mtime);
    t.File("R/" + rel, bytes, mtime);
  }
  // The options of a compare of the folders l and r of t.
  FolderCompareOptions PairOf(const std::string& l, const std::string& r) const {
    FolderCompareOptions opt;
    opt.FolderL = t.Path(l);
    opt.FolderR = t.Path(r);
    return opt;
  }
  // The options of a run of the folder-pair list file of t.
  FolderCompareOptions ListOf(const std::string& file) const {
    FolderCompareOptions opt;
    opt.ListMode = true;
    opt.ListFile = t.Path(file);
    return opt;
  }

  std::map<std::string, Row> Compare(const std::string& l, const std::string& r,
                                     int limit = 999999) {
    auto rig = NewRun();
    rig->Retry.SetSettings({0, 0, 0, false});
    FolderCompareRun& run = rig->Run;
    run.EntryLimit = limit;
    run.FolderFault = fault;
    FolderCompareOptions opt;
    opt.FolderL = l;
    opt.FolderR = r;
    opt.Interactive = interactive;
    ok = run.CompareFolders(opt);
    counters = run.Counters();
    maxEntry = run.MaxEntryHit();
    rightFolderOK = run.RightFolderOK();
    std::map<std::string, Row> out;
    if (!ok) return out;  // the view is left as it was
    for (int i = 0; i < EntryCount; ++i) {
      const ViewEntry* a = Entries[1][i];
      const ViewEntry* b = Entries[2][i];
      out[a->Text.str()] = {a->Status, b->Status, std::max(a->Mark, b->Mark), a->Differs != 0};
      parentOf[a->Text.str()] = a->Parent >= 0 ? Entries[1][a->Parent]->Text.str() : std::string();
    }
    return out;
  }

  FcTempTree t;
  ProgramSettings settings;
  NoPrompt prompter;
  IFolderCompareHost silentHost;
  bool interactive = false;
  bool ok = false;
  bool maxEntry = false;
  bool rightFolderOK = true;
  FolderCompareCounters counters;
  std::function<int(const std::string&)> fault;  // folders that cannot be read
  std::map<std::string, std::string> parentOf;   // of the last Compare's rows
};

TEST_F(FolderCompareRunTest, StatusesMarksAndDifferences) {
  settings.FolderContentLevel = 8;
  settings.FolderCompareTimes = true;
  settings.FolderAttributeMask = 1;
  Same("same.txt", "abc", 1000000);
  t.File("L/content.txt", "abc", 1000000);
  t.File("R/content.txt", "abd", 1000000);
  t.File("L/size.txt", "abc", 1000000);
  t.File("R/size.txt", "abcd", 1000000);
  t.File("L/time.txt", "abc", 1000000);
  t.File("R/time.txt", "abc", 1000010);
  t.File("L/tolerated.txt", "abc", 1000000);
  t.File("R/tolerated.txt", "abc", 1000002);
  Same("attr.txt", "abc", 1000000);
  std::filesystem::permissions(t.Path("R/attr.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  t.File("L/leftonly.txt", "x");
  t.File("R/rightonly.txt", "y");
  t.File("L/sub/deep.txt", "x");
  t.Folder("R/sub");
  t.File("L/shape", "x");  // a file on the left, a folder of its name on the right
  t.Folder("R/shape");
  t.File("L/notdir/f", "x");  // a file on the right where the left has a folder
  t.File("R/notdir", "x");
  auto rows = Compare(t.Path("L"), t.Path("R"));
  ASSERT_TRUE(ok);
  struct Expect {
    std::string name;
    Row row;
  } expect[] = {
      {"same.txt", {0, 0, 0, false}},
      {"content.txt", {0, 0, 0, true}},
      {"size.txt", {0, 0, 2, true}},
      {"time.txt", {0, 0, 3, true}},
      {"tolerated.txt", {0, 0, 0, false}},
      {"attr.txt", {0, 0, 1, true}},
      {"leftonly.txt", {0, 2, 2, true}},
      {"rightonly.txt", {2, 0, 2, true}},
      {"sub/", {6, 6, 0, true}},
      {"sub/deep.txt", {0, 2, 2, true}},
      // A file facing a folder of its name: no file of that name can be
      // opened there; the folder holds no path for the other side's files.
      {"shape", {0, 5, 2, true}},
      {"notdir/f", {0, 3, 2, true}},
      {"notdir", {5, 0, 2, true}},
      {"notdir/", {6, 3, 0, true}},
  };
  for (const Expect& e : expect) {
    ASSERT_TRUE(rows.count(e.name)) << e.name;
    const Row& r = rows[e.name];
    EXPECT_EQ(r.l, e.row.l) << e.name;
    EXPECT_EQ(r.r, e.row.r) << e.name;
    EXPECT_EQ(r.mark, e.row.mark) << e.name;
    EXPECT_EQ(r.differs, e.row.differs) << e.name;
  }
  EXPECT_EQ(counters.Diffs, 10);
  EXPECT_EQ(counters.FilesL, 10);
  // The bytes of each pair count once, both sizes; a lone left file none.
  EXPECT_EQ(counters.BytesCompared, 2 * 3 * 5 + 3 + 4);
}

TEST_F(FolderCompareRunTest, TimeOnlyDifferenceCountsOnlyWithDateCompare) {
  settings.FolderCompareTimes = false;
  t.File("L/time.txt", "abc", 1000000);
  t.File("R/time.txt", "abc", 1000010);
  auto rows = Compare(t.Path("L"), t.Path("R"));
  EXPECT_EQ(rows["time.txt"].mark, 3);
  EXPECT_FALSE(rows["time.txt"].differs);
  EXPECT_EQ(counters.Diffs, 0);
}

TEST_F(FolderCompareRunTest, RightOnlyFilesAreFoundEverywhere) {
  settings.FolderIncludeSubfolders = true;
  // Empty left root, and a left folder whose files are all filtered out.
  t.Folder("L1");
  t.File("R1/a.txt", "1");
  t.File("R1/deep/b.txt", "2");
  auto rows = Compare(t.Path("L1"), t.Path("R1"));
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows["a.txt"].l, esFileNotFound);
  EXPECT_EQ(rows["deep/b.txt"].l, esPathNotFound);  // its left folder is missing
  EXPECT_TRUE(rows["deep/"].differs);

  settings.FilterLargerOn = true;  // every left file is filtered out
  settings.FilterLargerSize = 0;
  t.File("L2/sub/big.txt", "123");
  t.File("R2/sub/big.txt", "123");
  t.File("R2/sub/new.txt", "");
  rows = Compare(t.Path("L2"), t.Path("R2"));
  ASSERT_TRUE(rows.count("sub/new.txt"));
  EXPECT_EQ(rows["sub/new.txt"].l, esFileNotFound);
  EXPECT_EQ(rows["sub/new.txt"].r, esOK);

  // "Consider only files in left folder": no right-only walk at all.
  settings.FolderCompareBothSides = false;
  EXPECT_TRUE(Compare(t.Path("L1"), t.Path("R1")).empty());
  EXPECT_EQ(counters.Diffs, 0);
}

// A FIFO beside a file of its name is there, but it is no file to compare:
// its side of the row says so, on either side, and its info column too.
TEST_F(FolderCompareRunTest, ANameThatIsNoRegularFileSaysSo) {
  t.File("L/pipe", "x");
  t.File("R/pipe", "x");
  t.File("L/gone.txt", "1");
  t.File("R/new.txt", "2");
  for (const char* fifo : {"L/pipe", "R/pipe"}) {
    SCOPED_TRACE(fifo);
    std::filesystem::remove(t.Path(fifo));
    ASSERT_EQ(::mkfifo(t.Path(fifo).c_str(), 0644), 0);
    auto rows = Compare(t.Path("L"), t.Path("R"));
    ASSERT_TRUE(rows.count("pipe"));
    const bool left = fifo[0] == 'L';
    EXPECT_EQ(left ? rows["pipe"].l : rows["pipe"].r, esNotRegular);
    EXPECT_EQ(left ? rows["pipe"].r : rows["pipe"].l, esOK);
    EXPECT_TRUE(rows["pipe"].differs);
    // Names that are not there at all stay "not found".
    EXPECT_EQ(rows["gone.txt"].r, esFileNotFound);
    EXPECT_EQ(rows["new.txt"].l, esFileNotFound);
    int entry = 0;
    while (entry < EntryCount && Entries[1][entry]->Text.str() != "pipe") ++entry;
    ASSERT_LT(entry, EntryCount);
    EXPECT_EQ(GetStatusText(left ? 1 : 2, entry), " Not a regular file: ");
    std::filesystem::remove(t.Path(fifo));
    t.File(fifo, "x");
  }
}

TEST_F(FolderCompareRunTest, ProgressReachesTheBytesOfEveryPairOnce) {
  settings.FolderContentLevel = 8;
  Same("a", std::string(100000, 'a'));
  t.File("L/b", "xyz");
  t.File("R/b", "xy");
  t.File("L/c", "q");
  t.Folder("R");
  struct Progress : IFolderCompareHost {
    std::vector<std::int64_t> Pos;
    std::int64_t Total = 0;
    void TotalProgress(std::int64_t p, std::int64_t t) override {
      Pos.push_back(p);
      Total = t;
    }
  } host;
  auto rig = NewRun(&host);
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  ASSERT_FALSE(host.Pos.empty());
  EXPECT_TRUE(std::is_sorted(host.Pos.begin(), host.Pos.end()));
  // Twice the pre-scan's bytes (plus one): every pair counted once.
  EXPECT_EQ(host.Total, 2 * (100000 + 3 + 1) + 1);
  // The pairs' bytes are not twice the left side's (the right files differ
  // in size); the run did all its work all the same, so the bar ends full.
  EXPECT_EQ(host.Pos.back(), host.Total);
  // The lone left file was compared with nothing.
  EXPECT_EQ(run.Counters().BytesCompared, 200000 + 5);
  EXPECT_GE(run.CompareTimeMs(), 1);
}

TEST_F(FolderCompareRunTest, MissingRightFolder) {
  t.File("L/a.txt", "1");
  // Without a person to ask, the run does not start.
  EXPECT_TRUE(Compare(t.Path("L"), t.Path("none")).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(FolderCompareState, cfsIdle);
  // The caller learns which side was missing (the batch mode's exit code).
  EXPECT_FALSE(rightFolderOK);
  t.File("R/a.txt", "1");
  Compare(t.Path("none"), t.Path("R"));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(rightFolderOK);
  // Asked and continued: every left file is present only on the left, with
  // the right side's path not found.
  struct Yes : IFolderCompareHost {
    bool AskContinue(const std::string&) override { return true; }
  };
  Yes host;
  auto rig = NewRun(&host);
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = PairOf("L", "none");
  opt.Interactive = true;
  ASSERT_TRUE(run.CompareFolders(opt));
  ASSERT_EQ(EntryCount, 1);
  EXPECT_EQ(Entries[2][0]->Status, esPathNotFound);
  EXPECT_EQ(Entries[1][0]->Status, esOK);
}

TEST_F(FolderCompareRunTest, LeftFileThatCannotBeOpenedAndRightOpenFailure) {
  settings.FolderContentLevel = 8;
  Same("a.txt", "12");
  Same("b.txt", "12");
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
  auto rig = NewRun(nullptr, nullptr, &reader);
  rig->Retry.SetSettings({0, 0, 0, false});
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  ASSERT_EQ(EntryCount, 2);
  EXPECT_EQ(Entries[1][0]->Status, esOpenError);  // a.txt left
  EXPECT_EQ(Entries[2][0]->Status, esOK);
  EXPECT_EQ(Entries[2][1]->Status, esOpenError);  // b.txt right
  EXPECT_EQ(run.Counters().Diffs, 2);
  // Only the left side went through the retry policy and counts as an error;
  // the right one shows as a difference.
  EXPECT_EQ(run.Counters().Errors, 1);
  const std::string log = Slurp(rig->Logs.LogFileName(0));
  EXPECT_NE(log.find("Compare " + t.Path("L") + "/a.txt\\par"), std::string::npos);
  EXPECT_NE(log.find(" ERROR: \\b0 OpenRead Error "), std::string::npos);
  EXPECT_EQ(log.find("/R/b.txt"), std::string::npos);
}

TEST_F(FolderCompareRunTest, MaxEntryStopsTheRunWithTheInfoRowAndNoOverrun) {
  settings.FolderIncludeSubfolders = true;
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

TEST_F(FolderCompareRunTest, FolderLimitStopsTheRunToo) {
  settings.FolderIncludeSubfolders = true;
  for (const char* f : {"a/1", "b/1", "c/1", "d/1"}) t.File(std::string("L/") + f, "x");
  t.Folder("R");
  auto rig = NewRun();
  FolderCompareRun& run = rig->Run;
  run.FolderLimit = 2;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_TRUE(run.MaxEntryHit());
  EXPECT_EQ(FolderListCount, 2);
  EXPECT_EQ(Entries[1][EntryCount - 1]->Text, kMaxEntryText);
  EXPECT_EQ(Entries[2][EntryCount - 1]->Status, esInfo);
}

TEST_F(FolderCompareRunTest, DeepTreeGrowsLevelParents) {
  settings.FolderIncludeSubfolders = true;
  std::string deep;
  for (int i = 0; i < 60; ++i) deep += "d/";
  Same(deep + "x.txt", "1");
  auto rows = Compare(t.Path("L"), t.Path("R"));
  EXPECT_EQ(rows.size(), 61u);
  EXPECT_EQ(counters.Diffs, 0);
  EXPECT_EQ(Entries[1][60]->Level, 60);
  EXPECT_EQ(Entries[1][60]->Parent, 59);
}

// Folders that share their upper levels head their rows once: a folder's
// entry comes once, before its first different file, under its parent's.
TEST_F(FolderCompareRunTest, EachFolderOfTheChainIsOneRow) {
  settings.FolderContentLevel = 8;
  for (const char* rel : {"a/b/c/f1.txt", "a/b/c/f2.txt", "a/b/f3.txt", "a/b/d/f4.txt", "a/f5.txt",
                          "a/e/f6.txt", "g/f7.txt", "a/b/c/h/f8.txt"}) {
    t.File(std::string("L/") + rel, "left", 1000000);
    t.File(std::string("R/") + rel, "rght", 1000000);
  }
  Compare(t.Path("L"), t.Path("R"));
  ASSERT_TRUE(ok);
  std::map<std::string, int> seen;
  std::vector<std::string> folders;
  for (int i = 0; i < EntryCount; ++i) {
    const std::string text = Entries[1][i]->Text.str();
    if (++seen[text] == 1 && !text.empty() && text.back() == '/') folders.push_back(text);
    EXPECT_EQ(seen[text], 1) << text;
  }
  EXPECT_EQ(folders,
            (std::vector<std::string>{"a/", "a/b/", "a/b/c/", "a/b/c/h/", "a/b/d/", "a/e/", "g/"}));
  EXPECT_EQ(parentOf["a/b/c/h/"], "a/b/c/");
  EXPECT_EQ(parentOf["a/e/"], "a/");
  EXPECT_EQ(parentOf["g/"], "");
  EXPECT_EQ(EntryCount, 7 + 8);
}

TEST_F(FolderCompareRunTest, LongNamesAreKeptWhole) {
  std::string name(240, 'n');
  std::string folder(200, 'f');
  t.File("L/" + folder + "/" + name, "1");
  t.File("R/" + folder + "/" + name, "2");
  settings.FolderIncludeSubfolders = true;
  settings.FolderContentLevel = 8;
  auto rows = Compare(t.Path("L"), t.Path("R"));
  ASSERT_TRUE(rows.count(folder + "/" + name));
  EXPECT_TRUE(rows[folder + "/" + name].differs);
}

}  // namespace

namespace {

// A prompter that answers from a script, then "no".
class Scripted : public IErrorPrompter {
 public:
  std::vector<ErrorDecision> Answers;
  std::vector<std::string> Files;
  ErrorDecision Ask(const ErrorQuestion& q) override {
    Files.push_back(q.FileName);
    if (Answers.empty()) return edNo;
    ErrorDecision d = Answers.front();
    Answers.erase(Answers.begin());
    return d;
  }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FolderCompareRunTest, ReadErrorsGoThroughTheRetryPolicyAndTheLog) {
  settings.FolderContentLevel = 8;
  settings.FolderWriteLog = true;
  Same("a.txt", "12345");
  struct Reader : IBlockReader {
    int Fail = 0;  // left reads that fail
    int Opened = 0;
    int LeftFd = -1;
    int Open(const std::string& p, bool n, bool s, int& e) override {
      int fd = SystemBlockReader().Open(p, n, s, e);
      if (Opened++ % 2 == 0) LeftFd = fd;
      return fd;
    }
    bool Read(int h, std::int64_t o, char* b, int n, int& g, int& e) override {
      if (h == LeftFd && Fail > 0) {
        --Fail;
        e = 23;
        return false;
      }
      return SystemBlockReader().Read(h, o, b, n, g, e);
    }
    void Close(int h) override { SystemBlockReader().Close(h); }
  };
  struct Case {
    std::vector<ErrorDecision> answers;
    int failures;
    EntryStatus leftStatus;
    int errors;
    int asked;
  } cases[] = {
      {{edYes}, 1, esOK, 0, 1},        // retried once, then read
      {{edNo}, 1, esReadError, 1, 1},  // given up: status 4, one error
      {{edYes, edNo}, 5, esReadError, 1, 2},
      {{edNoAll}, 5, esReadError, 1, 1},
  };
  for (const Case& c : cases) {
    Scripted prompter;
    prompter.Answers = c.answers;
    Reader reader;
    reader.Fail = c.failures;
    auto rig = NewRun(nullptr, &prompter, &reader);
    rig->Retry.SetSettings({5, 0, 0, true});
    FolderCompareRun& run = rig->Run;
    FolderCompareOptions opt = PairOf("L", "R");
    ASSERT_TRUE(run.CompareFolders(opt));
    ASSERT_EQ(EntryCount, 1);
    EXPECT_EQ(Entries[1][0]->Status, c.leftStatus);
    EXPECT_EQ(Entries[2][0]->Status, esOK);
    EXPECT_EQ(run.Counters().Errors, c.errors);
    EXPECT_EQ(static_cast<int>(prompter.Files.size()), c.asked);
    const std::string log = Slurp(rig->Logs.LogFileName(0));
    EXPECT_NE(log.find("Compare " + t.Path("L") + "/a.txt\\par"), std::string::npos);
    EXPECT_NE(log.find("   with " + t.Path("R") + "/a.txt\\par"), std::string::npos);
    if (c.errors) {
      // One group of four lines for the file: names, the error as its
      // result, a blank line; the header counts the file once, as an error.
      const std::vector<std::string> lines = SplitLogLines(log);
      const std::size_t h = LogChannels::HeaderLines;
      ASSERT_EQ(lines.size(), h + 5);
      EXPECT_EQ(lines[h], "Compare " + t.Path("L") + "/a.txt\\par");
      EXPECT_EQ(lines[h + 1], "   with " + t.Path("R") + "/a.txt\\par");
      EXPECT_EQ(lines[h + 2].rfind(" => COMPARE-RESULT: \\cf2\\b  ERROR: \\b0 Read Error 23: ", 0),
                0u)
          << lines[h + 2];
      EXPECT_EQ(lines[h + 3], "\\par");
      EXPECT_EQ(lines[h + 4], "}");
      const LogCounts counts = ParseLogCounts(lines[2]);
      EXPECT_EQ(counts.Total, 1);
      EXPECT_EQ(counts.Successful, 0);
      EXPECT_EQ(counts.Errors, 1);
      // The viewer's error filter shows the whole group, names included.
      const LogFilterResult errors = FilterLogLines(lines, kFilterErrors, false);
      EXPECT_EQ(errors.Matches, 1);
      EXPECT_NE(errors.Rtf.find("Compare " + t.Path("L") + "/a.txt"), std::string::npos);
    } else {
      EXPECT_NE(log.find(" => COMPARE-RESULT:  OK! (content compare: Complete file content / 1 "
                         "buffers read)\\par"),
                std::string::npos);
    }
  }
}

TEST_F(FolderCompareRunTest, CancelAllInTheErrorDialogEndsTheRun) {
  settings.FolderContentLevel = 8;
  for (const char* n : {"a", "b", "c"}) {
    t.File(std::string("L/") + n, "12345");
    t.File(std::string("R/") + n, "12345");
  }
  struct Reader : IBlockReader {
    int Open(const std::string&, bool, bool, int& e) override {
      e = 5;
      return -1;
    }
    bool Read(int, std::int64_t, char*, int, int&, int&) override { return false; }
    void Close(int) override {}
  } reader;
  Scripted prompter;
  prompter.Answers = {edCancelAll};
  auto rig = NewRun(nullptr, &prompter, &reader);
  rig->Retry.SetSettings({5, 0, 0, true});
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_EQ(run.Counters().FilesL, 1);  // the walk ended after the first file
  EXPECT_EQ(EntryCount, 1);
  EXPECT_EQ(FolderCompareState, cfsIdle);
}

TEST_F(FolderCompareRunTest, FolderPairList) {
  settings.FolderContentLevel = 8;
  t.File("A/x.txt", "1");
  t.File("B/x.txt", "2");
  t.File("deep/er/C/y.txt", "1");
  t.File("D/y.txt", "1");
  t.File("D/only.txt", "1");
  t.File("list.fpl", t.Path("A") + "/*  " + t.Path("B") + "\n" + t.Path("deep/er/C") + "/*  " +
                         t.Path("D") + "\n" + t.Path("missing") + "/*  " + t.Path("B") + "\n");
  Scripted prompter;
  auto rig = NewRun(nullptr, &prompter);
  rig->Retry.SetSettings({1, 0, 0, true});
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = ListOf("list.fpl");
  ASSERT_TRUE(run.StartPreScan(opt));
  EXPECT_TRUE(run.WatchingList());  // an edit of the list restarts the pre-scan
  run.StopPreScan();
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_FALSE(run.WatchingList());
  std::map<std::string, Row> rows;
  std::map<std::string, std::string> rightNames;
  for (int i = 0; i < EntryCount; ++i) {
    const ViewEntry* a = Entries[1][i];
    const ViewEntry* b = Entries[2][i];
    EXPECT_EQ(a->Level, b->Level) << a->Text << " / " << b->Text;
    const std::string name = DecodeEntryName(a->Text);
    rows[name] = {a->Status, b->Status, std::max(a->Mark, b->Mark), a->Differs != 0};
    rightNames[name] = DecodeEntryName(b->Text);
  }
  const std::string root = t.Path("").substr(1);  // entries carry whole paths
  ASSERT_TRUE(rows.count(root + "A/x.txt"));
  EXPECT_TRUE(rows[root + "A/x.txt"].differs);
  EXPECT_EQ(rightNames[root + "A/x.txt"], root + "B/x.txt");
  ASSERT_TRUE(rows.count(root + "deep/er/C/y.txt"));
  EXPECT_FALSE(rows[root + "deep/er/C/y.txt"].differs);
  EXPECT_EQ(rightNames[root + "deep/er/C/y.txt"], root + "D/y.txt");
  ASSERT_TRUE(rows.count(root + "deep/er/C/only.txt"));
  EXPECT_EQ(rows[root + "deep/er/C/only.txt"].l, esFileNotFound);
  EXPECT_EQ(run.Counters().Diffs, 2);
  // The missing left folder of the third line was asked about and given up.
  EXPECT_EQ(run.Counters().Errors, 1);
  ASSERT_EQ(prompter.Files.size(), 1u);
  EXPECT_EQ(prompter.Files[0], t.Path("missing") + "/");
}

}  // namespace

namespace {

// A list line's "+s" decides on the right-only walk's sub-folders, whatever
// the single-pair setting says.
TEST_F(FolderCompareRunTest, ListLinesWalkRightOnlySubFoldersByTheirOwnFlag) {
  t.File("A/x.txt", "1");
  t.File("B/x.txt", "1");
  t.File("B/newdir/n.txt", "n");
  struct Case {
    const char* plusS;
    bool subDirSetting;
    int diffs;
  } cases[] = {{"", true, 0}, {"  +s", false, 1}, {"  +s", true, 1}, {"", false, 0}};
  for (const Case& c : cases) {
    settings.FolderIncludeSubfolders = c.subDirSetting;
    t.File("list.fpl", t.Path("A") + "/*  " + t.Path("B") + c.plusS + "\n");
    auto rig = NewRun();
    FolderCompareRun& run = rig->Run;
    FolderCompareOptions opt = ListOf("list.fpl");
    ASSERT_TRUE(run.CompareFolders(opt));
    EXPECT_EQ(run.Counters().Diffs, c.diffs)
        << "+s: '" << c.plusS << "' FCSubDir " << c.subDirSetting;
  }
}

}  // namespace

namespace {

// The log's counters count the files of the log: a file found only on the
// right is no compared file and no failed one.
TEST_F(FolderCompareRunTest, LogCountersLeaveRightOnlyFilesOut) {
  settings.FolderWriteLog = true;
  Same("same.txt", "1", 1000000);
  t.File("L/size.txt", "1", 1000000);
  t.File("R/size.txt", "12", 1000000);
  t.File("R/only1.txt", "r");
  t.File("R/only2.txt", "r");
  auto rig = NewRun();
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_EQ(run.Counters().Diffs, 3);
  std::ifstream in(rig->Logs.LogFileName(0), std::ios::binary);
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  EXPECT_EQ(line, LogGeneratorLine(2, 1, 1, 2 * settings.PaneFont.Size) + "\r");
}

}  // namespace

namespace {

// A pre-scan that stopped at its limit listed only part of the tree: the run
// is never reported as equal, it ends with the limit's info row.
// The lines of a folder pair list share one limit: a line whose entries
// alone fit, after a line that used most of it, still ends the run.
TEST_F(FolderCompareRunTest, PreScanLimitCountsEveryLineOfAList) {
  for (int i = 0; i < 6; ++i) {
    for (const char* side : {"A/", "B/", "C/", "D/"})
      t.File(side + std::string("f") + std::to_string(i), "x", 1000000);
  }
  t.File("list.fpl",
         t.Path("A") + "/*  " + t.Path("B") + "\n" + t.Path("C") + "/*  " + t.Path("D") + "\n");
  auto rig = NewRun();
  FolderCompareRun& run = rig->Run;
  const FolderCompareOptions opt = ListOf("list.fpl");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_FALSE(run.MaxEntryHit());
  EXPECT_EQ(run.Counters().FilesL, 12);
  // Each line has a folder and 6 files: 7 fit, 14 do not.
  run.PreScanLimit = 9;
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_TRUE(run.MaxEntryHit());
  EXPECT_LT(run.Counters().FilesL, 12);
}

TEST_F(FolderCompareRunTest, PreScanLimitLeavesTheRunIncomplete) {
  for (int i = 0; i < 10; ++i) {
    Same("f" + std::to_string(i), "x", 1000000);
  }
  auto rig = NewRun();
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_FALSE(run.MaxEntryHit());
  EXPECT_EQ(run.Counters().Diffs, 0);
  run.PreScanLimit = 5;
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_TRUE(run.MaxEntryHit());
  EXPECT_GT(run.Counters().Diffs, 0);
  ASSERT_GT(EntryCount, 0);
  EXPECT_EQ(Entries[1][EntryCount - 1]->Text, kMaxEntryText);
}

}  // namespace

namespace {

// The compare log is written on every run: errors always, the lines of each
// file only with FolderWriteLog. A log that cannot be opened is a developer's note
// and the run goes on.
TEST_F(FolderCompareRunTest, CompareLogOnEveryRunFileLinesOnlyWithGenLog) {
  settings.FolderContentLevel = 8;
  Same("a.txt", "12");
  Same("b.txt", "12");
  struct Failing : IBlockReader {
    int Open(const std::string& path, bool n, bool s, int& err) override {
      if (path.find("/L/a.txt") == std::string::npos)
        return SystemBlockReader().Open(path, n, s, err);
      err = 5;
      return -1;
    }
    bool Read(int h, std::int64_t o, char* b, int n, int& g, int& e) override {
      return SystemBlockReader().Read(h, o, b, n, g, e);
    }
    void Close(int h) override { SystemBlockReader().Close(h); }
  };
  struct Notes : IFolderCompareHost {
    std::vector<std::string> Debug;
    void DebugNote(const std::string& text) override { Debug.push_back(text); }
  };
  for (bool genLog : {false, true}) {
    settings.FolderWriteLog = genLog;
    Failing reader;
    Notes host;
    auto rig = NewRun(&host, nullptr, &reader);
    rig->Retry.SetSettings({0, 0, 0, false});
    FolderCompareRun& run = rig->Run;
    FolderCompareOptions opt = PairOf("L", "R");
    std::filesystem::remove(rig->Logs.LogFileName(0));
    ASSERT_TRUE(run.CompareFolders(opt));
    EXPECT_TRUE(host.Debug.empty());
    const std::string log = Slurp(rig->Logs.LogFileName(0));
    // The unreadable file is logged as its pair's group, also without FolderWriteLog.
    EXPECT_NE(log.find("Compare " + t.Path("L") + "/a.txt\\par\r\n   with " + t.Path("R") +
                       "/a.txt\\par\r\n => COMPARE-RESULT: \\cf2\\b  ERROR: \\b0 OpenRead Error 5"),
              std::string::npos)
        << genLog;
    EXPECT_EQ(log.find("FC-Error: "), std::string::npos) << genLog;
    EXPECT_EQ(log.find("Compare " + t.Path("L") + "/b.txt\\par") != std::string::npos, genLog);
    EXPECT_EQ(log.find("COMPARE-RESULT:  OK!") != std::string::npos, genLog);

    // The channel is taken: the run still compares and the note is given.
    rig->Logs.OpenLog(LogChannels::FolderCompareLog, 0, 0, 0);
    ASSERT_TRUE(run.CompareFolders(opt));
    EXPECT_EQ(run.Counters().FilesL, 2);
    EXPECT_EQ(host.Debug, std::vector<std::string>{"Could not open compare log"});
  }
}

}  // namespace

namespace {

// A list that cannot be read on the next pre-scan leaves nothing of the
// earlier reading, and Start refuses: nothing of the old list is asked about
// and no run replaces the last result.
TEST_F(FolderCompareRunTest, UnreadableListLeavesNoPairsOfTheLastReading) {
  t.File("A/x.txt", "1");
  t.File("list.fpl", t.Path("missing") + "/*  " + t.Path("A") + "\n");
  Scripted prompter;
  auto rig = NewRun(nullptr, &prompter);
  rig->Retry.SetSettings({1, 0, 0, true});
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions opt = ListOf("list.fpl");
  ASSERT_TRUE(run.CompareFolders(opt));
  ASSERT_EQ(prompter.Files.size(), 1u);  // the missing folder was asked about
  std::filesystem::remove(t.Path("list.fpl"));
  FolderCompareState = cfsWaiting;
  EXPECT_FALSE(run.StartPreScan(opt));
  EXPECT_FALSE(run.Start());
  EXPECT_EQ(prompter.Files.size(), 1u);
  EXPECT_EQ(FolderCompareState, cfsWaiting);
}

}  // namespace

namespace {

// A folder that is there but cannot be read hides what it holds: it is
// reported as an error and a difference, never passed over as equal. Its
// right-only files still show, with the read error on the left.
TEST_F(FolderCompareRunTest, UnreadableFoldersAreErrorsNotEqual) {
  settings.FolderIncludeSubfolders = true;
  settings.FolderWriteLog = true;
  constexpr int kDenied = 5;
  // A file in a folder that is there but cannot be read reads as such on
  // that side, on the left as on the right, and stands below its folder.
  struct Case {
    const char* what;
    const char* unreadable;  // relative to the test folder
    const char* row;
    Row expect;
    int diffs;
    const char* oneSided;  // a file of the other side, in the unreadable folder
    Row oneSidedRow;
  } cases[] = {
      {"left sub-folder",
       "L/sub/",
       "sub",
       {esReadError, esInfo, 2, true},
       3,
       "sub/y.txt",
       {esReadError, esOK, 2, true}},
      {"right sub-folder",
       "R/sub/",
       "sub",
       {esInfo, esReadError, 2, true},
       2,
       "sub/b.txt",
       {esOK, esReadError, 2, true}},
      {"left root",
       "L/",
       ".",
       {esReadError, esInfo, 2, true},
       3,
       "a.txt",
       {esReadError, esOK, 2, true}},
  };
  for (const Case& c : cases) {
    Same("a.txt", "a", 1000000);
    Same("sub/b.txt", "b", 1000000);
    t.File("R/sub/y.txt", "y", 1000000);
    const std::string bad = t.Path(c.unreadable);
    fault = [bad](const std::string& folder) { return folder == bad ? kDenied : 0; };
    auto rows = Compare(t.Path("L"), t.Path("R"));
    ASSERT_TRUE(ok) << c.what;
    ASSERT_TRUE(rows.count(c.row)) << c.what;
    const Row& r = rows[c.row];
    EXPECT_EQ(r.l, c.expect.l) << c.what;
    EXPECT_EQ(r.r, c.expect.r) << c.what;
    EXPECT_TRUE(r.differs) << c.what;
    EXPECT_EQ(counters.Errors, 1) << c.what;
    EXPECT_EQ(counters.Diffs, c.diffs) << c.what;
    ASSERT_TRUE(rows.count(c.oneSided)) << c.what;
    const Row& one = rows[c.oneSided];
    EXPECT_EQ(one.l, c.oneSidedRow.l) << c.what;
    EXPECT_EQ(one.r, c.oneSidedRow.r) << c.what;
    EXPECT_TRUE(one.differs) << c.what;
    const std::string folder = c.oneSided;
    EXPECT_EQ(parentOf[c.oneSided], folder.substr(0, folder.rfind('/') + 1)) << c.what;
    const std::string log = Slurp(t.Path("log") + "0");
    EXPECT_NE(log.find("FC-Error: "), std::string::npos) << c.what;
  }
  fault = nullptr;
}

// A folder tree that is there on one side only is drawn on that side: every
// folder of it on the other side says that its path is not found, not only
// the one that holds the files; a folder of the side that has it stays one.
TEST_F(FolderCompareRunTest, AOneSidedFolderTreeIsNotShownOnTheOtherSide) {
  settings.FolderIncludeSubfolders = true;
  struct Case {
    const char* what;
    const char* file;  // the tree's one file, relative to the test folder
    EntryStatus here, there;
  } cases[] = {
      {"left only", "L/a/b/c/x.txt", esFolder, esPathNotFound},
      {"right only", "R/a/b/c/x.txt", esFolder, esPathNotFound},
  };
  for (const Case& c : cases) {
    t.Folder("L");
    t.Folder("R");
    t.File(c.file, "x");
    const bool left = c.file[0] == 'L';
    auto rows = Compare(t.Path("L"), t.Path("R"));
    ASSERT_TRUE(ok) << c.what;
    for (const char* folder : {"a/", "a/b/", "a/b/c/"}) {
      ASSERT_TRUE(rows.count(folder)) << c.what << " " << folder;
      const Row& r = rows[folder];
      EXPECT_EQ(left ? r.l : r.r, c.here) << c.what << " " << folder;
      EXPECT_EQ(left ? r.r : r.l, c.there) << c.what << " " << folder;
    }
    std::filesystem::remove_all(t.Path(std::string(1, c.file[0]) + "/a"));
  }
}

// A list line's left folder that cannot be read is the line's one error.
// A list line's right folder that is missing, or there but unreadable: its
// left files say which on the right, as the left side would.
TEST_F(FolderCompareRunTest, AListLinesRightFolderSaysWhyItsFilesAreMissing) {
  t.File("L/a.txt", "a", 1000000);
  t.Folder("R");
  const struct {
    const char* what;
    const char* right;
    int fault;
    EntryStatus expect;
  } cases[] = {
      {"missing", "none", 0, esPathNotFound},
      {"unreadable", "R", 5, esReadError},
  };
  for (const auto& c : cases) {
    t.File("list.fpl", t.Path("L") + "/*  " + t.Path(c.right) + "\n");
    const std::string bad = t.Path(c.right) + "/";
    auto rig = NewRun();
    rig->Retry.SetSettings({0, 0, 0, false});
    FolderCompareRun& run = rig->Run;
    const int code = c.fault;
    run.FolderFault = [bad, code](const std::string& folder) { return folder == bad ? code : 0; };
    FolderCompareOptions opt = ListOf("list.fpl");
    ASSERT_TRUE(run.CompareFolders(opt)) << c.what;
    int found = 0;
    for (int i = 0; i < EntryCount; ++i) {
      const std::string text = Entries[1][i]->Text.str();
      if (text.size() < 5 || text.compare(text.size() - 5, 5, "a.txt") != 0) continue;
      ++found;
      EXPECT_EQ(Entries[1][i]->Status, esOK) << c.what;
      EXPECT_EQ(Entries[2][i]->Status, c.expect) << c.what;
    }
    EXPECT_EQ(found, 1) << c.what;
    // The folders above the right folder are there; the right folder itself
    // says what the files say.
    int folders = 0;
    for (int i = 0; i < EntryCount; ++i) {
      const ViewEntry* r = Entries[2][i];
      if (r->FolderState == fsNotFolder) continue;
      ++folders;
      const std::string path = "/" + DecodeEntryName(r->Text.str());
      const bool listed = path == t.Path(c.right) + "/";
      EXPECT_EQ(r->Status, listed && c.fault == 0 ? esPathNotFound : esFolder)
          << c.what << " " << path;
    }
    EXPECT_GT(folders, 1) << c.what;
  }
}

TEST_F(FolderCompareRunTest, UnreadableListFolderCountsOnce) {
  Same("a.txt", "a", 1000000);
  t.File("list.fpl", t.Path("L") + "/*  " + t.Path("R") + "\n");
  const std::string bad = t.Path("L") + "/";
  auto rig = NewRun();
  rig->Retry.SetSettings({0, 0, 0, false});
  FolderCompareRun& run = rig->Run;
  run.FolderFault = [bad](const std::string& folder) { return folder == bad ? 5 : 0; };
  FolderCompareOptions opt = ListOf("list.fpl");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_EQ(run.Counters().Errors, 1);
}

}  // namespace

namespace {

// The window's pre-scan lists the left tree while the user still edits the
// options: a left file saved after it is compared as it is at Start, never
// by the size and time the pre-scan saw.
TEST_F(FolderCompareRunTest, ALeftFileChangedAfterThePreScanIsComparedAsItIsNow) {
  settings.FolderCompareTimes = true;
  for (int level : {0, 8, 10, 18}) {
    // A file gone from the left shows once, found by the right-only walk or
    // without it; so does one that became a folder, which no content of
    // the file's can come from.
    settings.FolderContentLevel = level % 10;
    settings.FolderCompareBothSides = level < 10;
    Same("grew.txt", "abc", 1000000);
    t.File("L/caught-up.txt", "abc", 1000000);
    t.File("R/caught-up.txt", "abcdef", 2000000);
    Same("gone.txt", "abc", 1000000);
    std::filesystem::remove_all(t.Path("L/turned.txt"));  // the last round's folder
    Same("turned.txt", "abc", 1000000);
    auto rig = NewRun();
    FolderCompareRun& run = rig->Run;
    FolderCompareOptions opt = PairOf("L", "R");
    FolderCompareState = cfsWaiting;
    ASSERT_TRUE(run.StartPreScan(opt));
    run.JoinPreScan();
    t.File("L/grew.txt", "abcXYZ", 1000000);
    t.File("L/caught-up.txt", "abcdef", 2000000);
    std::filesystem::remove(t.Path("L/gone.txt"));
    std::filesystem::remove(t.Path("L/turned.txt"));
    std::filesystem::create_directory(t.Path("L/turned.txt"));
    ASSERT_TRUE(run.Start());
    run.Run();
    std::map<std::string, std::pair<const ViewEntry*, const ViewEntry*>> rows;
    int turnedRows = 0;
    for (int i = 0; i < EntryCount; ++i) {
      rows[Entries[1][i]->Text.str()] = {Entries[1][i], Entries[2][i]};
      turnedRows += Entries[2][i]->Text.str() == "turned.txt";
    }
    ASSERT_TRUE(rows.count("grew.txt")) << level;
    EXPECT_TRUE(rows["grew.txt"].first->Differs) << level;
    EXPECT_EQ(rows["grew.txt"].first->Size, 6) << level;
    ASSERT_TRUE(rows.count("caught-up.txt")) << level;
    EXPECT_FALSE(rows["caught-up.txt"].first->Differs) << level;
    ASSERT_TRUE(rows.count("gone.txt")) << level;
    EXPECT_TRUE(rows["gone.txt"].first->Differs) << level;
    EXPECT_EQ(rows["gone.txt"].first->Status, esFileNotFound) << level;
    EXPECT_EQ(rows["gone.txt"].second->Status, esOK) << level;
    EXPECT_EQ(turnedRows, 1) << level;
    ASSERT_TRUE(rows.count("turned.txt")) << level;
    EXPECT_TRUE(rows["turned.txt"].first->Differs) << level;
    EXPECT_EQ(rows["turned.txt"].first->Status, esOpenError) << level;
    EXPECT_EQ(rows["turned.txt"].second->Status, esOK) << level;
    EXPECT_EQ(run.Counters().Diffs, 3) << level;
  }
}

}  // namespace

namespace {

// Turning the compare mode to "no content" during a run: the current file
// ends after its block, the following ones are judged without reading them
// (level 0 never means reading every block).
TEST_F(FolderCompareRunTest, ContentCompareTurnedOffDuringTheRun) {
  settings.FolderContentLevel = 8;
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    t.File(std::string("L/") + name, "left", 1000000);
    t.File(std::string("R/") + name, "rite", 1000000);
  }
  struct TurnOff : IFolderCompareHost {
    FolderCompareRun* Run = nullptr;
    int Started = 0;
    void ContentStarted(const std::string&) override {
      if (++Started == 1) Run->SetContentLevel(0);
    }
  } host;
  auto rig = NewRun(&host);
  FolderCompareRun& run = rig->Run;
  host.Run = &run;
  FolderCompareOptions opt = PairOf("L", "R");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_EQ(host.Started, 1);
  EXPECT_EQ(run.Counters().Diffs, 1);
  EXPECT_EQ(run.Counters().BytesRead, 8);
}

}  // namespace

namespace {

// Cancels the run once the first file's compare has read a block of it.
class CancelMidFile : public IFolderCompareHost {
 public:
  FolderCompareRun* Run = nullptr;
  void FileProgress(std::int64_t position, std::int64_t total) override {
    if (Run && position > 0 && position < total && FolderCompareState == cfsRunning) Run->Cancel();
  }
};

// A cancelled run never passes for a whole one: the file it cut short is
// logged as interrupted (not "OK!") and counted, with every file after it,
// as not compared; the view data say the run was cancelled.
TEST_F(FolderCompareRunTest, ACancelledRunCountsWhatItDidNotCompare) {
  settings.FolderContentLevel = 8;
  settings.FolderWriteLog = true;
  settings.FolderBufferSizeIndex = 0;  // 32 KiB blocks
  const std::string big(1 << 20, 'x');
  Same("a.bin", big);
  Same("b.txt", "same");
  Same("c.txt", "same");
  RetryPolicy retry(
      prompter, [](int) {}, [](int) { return 0; });
  LogChannels logs(t.Path("log"));
  CancelMidFile host;
  FolderCompareRun run(settings, retry, logs, host);
  host.Run = &run;
  FolderCompareOptions opt;
  opt.FolderL = t.Path("L");
  opt.FolderR = t.Path("R");
  ASSERT_TRUE(run.CompareFolders(opt));
  EXPECT_EQ(run.Counters().FilesL, 0);
  EXPECT_EQ(run.Counters().Diffs, 0);
  EXPECT_EQ(FolderNotCompared, 3);
  const std::string log = Slurp(logs.LogFileName(0));
  EXPECT_NE(log.find("INTERRUPTED"), std::string::npos) << log;
  EXPECT_EQ(log.find("OK!"), std::string::npos) << log;
  const LogCounts counts = ParseLogCounts(log);
  EXPECT_EQ(counts.Total, 3);
  EXPECT_EQ(counts.Successful, 0);
  EXPECT_EQ(counts.Errors, 0);

  // A run that is not cancelled leaves no such count.
  IFolderCompareHost plain;
  FolderCompareRun whole(settings, retry, logs, plain);
  ASSERT_TRUE(whole.CompareFolders(opt));
  EXPECT_EQ(FolderNotCompared, -1);
  EXPECT_EQ(whole.Counters().FilesL, 3);
}

// The pair a cancel cut short in the middle of its content is never shown as
// identical: its row says "Not compared" on both sides, stands out as no
// identical pair does (and no filter of identical rows shows it), and it is
// counted neither as compared nor as a difference. The pairs compared before
// it keep their verdicts, and the count of files not compared agrees.
TEST_F(FolderCompareRunTest, APairCutShortIsShownNotCompared) {
  settings.FolderContentLevel = 8;
  settings.FolderBufferSizeIndex = 0;  // 32 KiB blocks: the cancel comes after the first
  UpdateInfoColumnWidth();             // the rows' information column as set (sizes shown)
  Same("0.txt", "same");
  Same("a.bin", std::string(1 << 20, 'x'));
  Same("b.txt", "same");
  CancelMidFile host;
  auto rig = NewRun(&host);
  host.Run = &rig->Run;
  ASSERT_TRUE(rig->Run.CompareFolders(PairOf("L", "R")));
  EXPECT_EQ(rig->Run.Counters().FilesL, 1);
  EXPECT_EQ(rig->Run.Counters().Diffs, 0);
  EXPECT_EQ(FolderNotCompared, 2);  // a.bin and b.txt
  std::map<std::string, int> entryOf;
  for (int i = 0; i < EntryCount; ++i) entryOf[GetEntryNameByIndex(1, i)] = i;
  ASSERT_EQ(entryOf.size(), 2u);
  ASSERT_TRUE(entryOf.count("0.txt") && entryOf.count("a.bin"));
  const int cut = entryOf["a.bin"], whole = entryOf["0.txt"];
  for (int side : {1, 2}) {
    EXPECT_EQ(GetInfoText(side, cut).rfind(" Not compared: ", 0), 0u) << GetInfoText(side, cut);
    EXPECT_EQ(GetStatusText(side, cut), " Not compared: ");
    EXPECT_NE(GetInfoText(side, whole).find(" Bytes"), std::string::npos);
  }
  // (The row's flag stands on its left entry.)
  EXPECT_TRUE(Entries[1][cut]->Differs);
  EXPECT_FALSE(Entries[1][whole]->Differs);
  const ViewFilter before = FolderFilter;
  FolderFilter = vfEqual;
  EXPECT_FALSE(FolderFilterAccepts(cut));
  EXPECT_TRUE(FolderFilterAccepts(whole));
  FolderFilter = before;
}

}  // namespace

namespace {

// What a run reports besides its rows (the bytes compared are left out: a
// run without one-sided details does not look up the sizes of left-only
// files).
struct RunFigures {
  FolderCompareCounters c;
  bool maxEntry;
  int entries;
  int folderEntries;
  bool operator==(const RunFigures& o) const {
    return c.FilesL == o.c.FilesL && c.FilesR == o.c.FilesR && c.FoldersL == o.c.FoldersL &&
           c.FoldersR == o.c.FoldersR && c.Errors == o.c.Errors && c.Diffs == o.c.Diffs &&
           c.RightOnly == o.c.RightOnly && c.UnreadFolders == o.c.UnreadFolders &&
           maxEntry == o.maxEntry && entries == o.entries && folderEntries == o.folderEntries;
  }
};

}  // namespace

// A batch run that prints only the counts builds no rows: its counts, its
// limits and its entry numbering must be those of the run with rows.
TEST_F(FolderCompareRunTest, ARunWithoutRowsCountsAsOneWithRows) {
  settings.FolderIncludeSubfolders = true;
  settings.FolderContentLevel = 8;
  Same("same.txt", "abc", 1000000);
  t.File("L/content.txt", "abc", 1000000);
  t.File("R/content.txt", "abd", 1000000);
  t.File("L/size.txt", "abc", 1000000);
  t.File("R/size.txt", "abcd", 1000000);
  t.File("L/leftonly.txt", "x");
  t.File("R/rightonly.txt", "y");
  t.File("L/sub/deep/f.txt", "x");
  t.File("R/sub/g.txt", "y");
  t.File("R/ronly/a/b.txt", "y");
  Same("bad/c.txt", "c", 1000000);
  t.File("R/bad/d.txt", "d");
  constexpr int kDenied = 5;
  struct Case {
    const char* what;
    int entryLimit;
    int folderLimit;
    const char* unreadable;  // relative to the test folder, or ""
  } cases[] = {
      {"whole run", 999999, 100000, ""},
      {"entry limit", 7, 100000, ""},
      {"folder limit", 999999, 2, ""},
      {"unreadable right folder", 999999, 100000, "R/bad/"},
      {"unreadable left folder", 999999, 100000, "L/bad/"},
  };
  for (const Case& c : cases) {
    const std::string bad = *c.unreadable ? t.Path(c.unreadable) : std::string();
    RunFigures figures[2];
    for (const bool rows : {true, false}) {
      auto rig = NewRun();
      rig->Retry.SetSettings({0, 0, 0, false});
      FolderCompareRun& run = rig->Run;
      run.EntryLimit = c.entryLimit;
      run.FolderLimit = c.folderLimit;
      run.FolderFault = [bad](const std::string& folder) {
        return !bad.empty() && folder == bad ? kDenied : 0;
      };
      FolderCompareOptions opt = PairOf("L", "R");
      opt.CompareWhileListing = true;  // as the batch mode runs it
      opt.OneSidedDetails = rows;
      opt.KeepRows = rows;
      ASSERT_TRUE(run.CompareFolders(opt)) << c.what;
      figures[rows ? 0 : 1] = {run.Counters(), run.MaxEntryHit(), EntryCount, FolderListCount};
      if (!rows) {
        const ViewEntry* first = Entries[1].empty() ? nullptr : Entries[1][0];
        EXPECT_TRUE(first == nullptr || first->Filler != 0) << c.what << ": a row was built";
      }
    }
    EXPECT_GT(figures[0].c.Diffs, 0) << c.what;
    EXPECT_TRUE(figures[0] == figures[1]) << c.what;
  }
}

namespace {

// Cancels the run when the content compare of its n-th file has ended.
class CancelAfterFiles : public IFolderCompareHost {
 public:
  FolderCompareRun* Run = nullptr;
  int After = 0;
  int Ended = 0;
  void ContentEnded() override {
    if (++Ended == After) Run->Cancel();
  }
};

}  // namespace

// The bytes compared are those of the pairs whose two files were there: a
// file on one side only compares nothing (whatever side), a pair of two
// sizes is judged by them, a pair of one size by its content. Only the
// latter is read.
TEST_F(FolderCompareRunTest, BytesComparedAreThoseOfPairsWithBothFiles) {
  settings.FolderContentLevel = 8;
  struct Case {
    const char* name;
    int left, right;  // sizes; -1: no file there
    std::int64_t compared, read;
    int filesL;
  } cases[] = {
      {"left only", 100000, -1, 0, 0, 1},
      {"right only", -1, 100000, 0, 0, 0},
      {"equal pair", 3000, 3000, 6000, 6000, 1},
      {"sizes differ", 3000, 1000, 4000, 0, 1},
  };
  int n = 0;
  for (const Case& k : cases) {
    const std::string base = "T" + std::to_string(n++);
    t.Folder(base + "/L");
    t.Folder(base + "/R");
    if (k.left >= 0) t.File(base + "/L/f", std::string(static_cast<std::size_t>(k.left), 'x'));
    if (k.right >= 0) t.File(base + "/R/f", std::string(static_cast<std::size_t>(k.right), 'x'));
    Compare(t.Path(base + "/L"), t.Path(base + "/R"));
    ASSERT_TRUE(ok) << k.name;
    EXPECT_EQ(counters.BytesCompared, k.compared) << k.name;
    EXPECT_EQ(counters.BytesRead, k.read) << k.name;
    EXPECT_EQ(counters.FilesL, k.filesL) << k.name;
  }
  // Without content compare the same pairs count the same bytes; none is read.
  settings.FolderContentLevel = 0;
  Compare(t.Path("T2/L"), t.Path("T2/R"));
  EXPECT_EQ(counters.BytesCompared, 6000);
  EXPECT_EQ(counters.BytesRead, 0);
  Compare(t.Path("T0/L"), t.Path("T0/R"));
  EXPECT_EQ(counters.BytesCompared, 0);
}

// A cancel after n files leaves the others of the pre-scan not compared.
TEST_F(FolderCompareRunTest, ACancelAfterSomeFilesCountsTheRestNotCompared) {
  settings.FolderContentLevel = 8;
  constexpr int kFiles = 5;
  for (int i = 0; i < kFiles; ++i) Same("f" + std::to_string(i), "same " + std::to_string(i));
  for (int after : {1, 2, 4}) {
    CancelAfterFiles host;
    auto rig = NewRun(&host);
    host.Run = &rig->Run;
    host.After = after;
    ASSERT_TRUE(rig->Run.CompareFolders(PairOf("L", "R")));
    EXPECT_EQ(rig->Run.Counters().FilesL, after);
    EXPECT_EQ(FolderNotCompared, kFiles - after) << after;
  }
}

namespace {

// Removes a left folder between two items of the run, or while the run is
// paused there, as a user may do by hand.
class RemoveFolderAt : public IFolderCompareHost {
 public:
  FolderCompareRun* Run = nullptr;
  int At = -1;  // the item after which the folder goes
  bool WhilePaused = false;
  std::string Folder;
  void Pump() override {
    if (Items_++ != At) return;
    if (WhilePaused)
      Run->SetPaused(true);
    else
      std::filesystem::remove_all(Folder);
  }
  void PauseWait() override {
    std::filesystem::remove_all(Folder);
    Run->SetPaused(false);
  }

 private:
  int Items_ = 0;
};

}  // namespace

// A left folder that vanishes while the run goes on: every right file is
// still shown, once; those whose left twins went are differences.
TEST_F(FolderCompareRunTest, ALeftFolderGoneDuringTheRunLeavesNoRightFileUnshown) {
  settings.FolderContentLevel = 8;
  const std::vector<std::string> both = {"a.txt", "X/x1.txt", "X/x2.txt", "X/Y/y.txt", "z.txt"};
  const std::vector<std::string> rightOnly = {"X/r.txt", "X/Y/ry.txt"};
  struct Case {
    int at;  // -1: nothing goes
    bool whilePaused;
    bool alongside;  // compared while the walk lists (the batch mode)
  };
  std::vector<Case> cases;
  for (int at = -1; at < 9; ++at)
    for (bool paused : {false, true}) cases.push_back({at, paused, false});
  cases.push_back({0, false, true});
  for (bool foldersFirst : {false, true}) {
    settings.FolderFoldersFirst = foldersFirst;
    for (const Case& c : cases) {
      const std::string what = "at " + std::to_string(c.at) + (c.whilePaused ? " paused" : "") +
                               (c.alongside ? " alongside" : "") +
                               (foldersFirst ? " folders first" : "");
      FcTempTree tree;
      for (const std::string& f : both) {
        tree.File("L/" + f, "same", 1000000);
        tree.File("R/" + f, "same", 1000000);
      }
      for (const std::string& f : rightOnly) tree.File("R/" + f, "r", 1000000);
      RemoveFolderAt host;
      host.At = c.at;
      host.WhilePaused = c.whilePaused;
      host.Folder = tree.Path("L/X");
      auto rig = NewRun(&host);
      FolderCompareRun& run = rig->Run;
      host.Run = &run;
      FolderCompareOptions opt;
      opt.FolderL = tree.Path("L");
      opt.FolderR = tree.Path("R");
      opt.CompareWhileListing = c.alongside;
      // Alongside the walk, the folder goes between its parent's listing
      // and its own.
      const std::string gone = tree.Path("L/X/");
      if (c.alongside) run.FolderFault = [gone](const std::string& f) { return f == gone ? 3 : 0; };
      ASSERT_TRUE(run.CompareFolders(opt)) << what;
      std::map<std::string, int> shownRight;
      int differing = 0;
      for (int i = 0; i < EntryCount; ++i) {
        const ViewEntry* l = Entries[1][i];
        const ViewEntry* r = Entries[2][i];
        if (r->Status == esFolder) continue;
        if (r->Status == esOK) ++shownRight[r->Text.str()];
        const bool leftThere = l->Status == esOK;
        EXPECT_EQ(l->Differs != 0, !leftThere) << what << ": " << l->Text;
        differing += !leftThere;
      }
      for (const std::vector<std::string>* files : {&both, &rightOnly})
        for (const std::string& f : *files) EXPECT_EQ(shownRight[f], 1) << what << ": " << f;
      EXPECT_EQ(run.Counters().Diffs, differing) << what;
      if (c.at == 0 && !c.whilePaused) {
        EXPECT_EQ(differing, 5) << what;  // gone before its files were compared
      }
    }
  }
}
