// End-to-end runs of the folder batch mode ("/d"): the built program runs as
// a child process with no display at all (DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM unset), over folder trees made in a temp folder per test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BatchRunner.h"
#include "DeepTree.h"

#ifndef TARVIK_EXE
#error "TARVIK_EXE must name the built program"
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace batchrun;

std::string NotEqual(int n) {
  return "Folders are NOT equal: " + std::to_string(n) + " different files!";
}

class BatchFolders : public TempFolderTest {
 protected:
  // A file of the tree with a fixed time (seconds since 1970).
  void File(const std::string& rel, std::string_view bytes, long mtime = 1500000000) {
    const fs::path p = Dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    struct timeval tv[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::utimes(p.c_str(), tv), 0) << p;
  }
  // The same file on both sides.
  void Both(const std::string& rel, std::string_view bytes) {
    File("L/" + rel, bytes);
    File("R/" + rel, bytes);
  }
  void Folder(const std::string& rel) { fs::create_directories(Dir_ / rel); }
  std::string Path(const std::string& rel) const { return (Dir_ / rel).string(); }
  void Settings(const std::string& lines) {
    fs::create_directories(Ini_.parent_path());
    std::ofstream(Ini_, std::ios::binary) << "[ Velloran ]\n" << lines;
  }

  // "/d" with args (relative to the temp folder, which is the current one),
  // and the settings file as the last argument.
  RunResult Batch(std::vector<std::string> args) {
    args.insert(args.begin(), "/d");
    args.push_back("/IniFile=" + Ini_.string());
    return RunProgram(args, Dir_, Scratch_);
  }
  void ExpectVerdict(const std::vector<std::string>& args, int exitCode, int diffs) {
    RunResult r = Batch(args);
    EXPECT_EQ(r.Exit, exitCode) << Describe(r);
    EXPECT_TRUE(r.HasBanner) << Describe(r);
    ASSERT_FALSE(r.Body.empty()) << Describe(r);
    EXPECT_EQ(r.Body[0], diffs == 0 ? "Folders are equal" : NotEqual(diffs)) << Describe(r);
    EXPECT_EQ(r.Body.size(), 1u) << Describe(r);
  }
};

TEST_F(BatchFolders, EqualTreesAndADifferingFile) {
  Both("a.txt", "alpha");
  Both("sub/b.txt", "beta");
  ExpectVerdict({"L", "R"}, 0, 0);
  ExpectVerdict({"L", "R", "/cs"}, 0, 0);
  File("R/a.txt", "alpha!");  // another size
  ExpectVerdict({"L", "R"}, 1, 1);
  // Absolute names and trailing slashes name the same folders.
  ExpectVerdict({Path("L") + "/", Path("R") + "/"}, 1, 1);
}

TEST_F(BatchFolders, FilesOnlyOnTheRightAreFoundUnderEmptyLeftFolders) {
  Folder("L/empty");
  File("R/empty/new.txt", "n");
  File("R/empty/deeper/more.txt", "m");
  // Without sub-folders only the roots count: both are empty of files.
  ExpectVerdict({"L", "R"}, 0, 0);
  ExpectVerdict({"L", "R", "/cs"}, 1, 2);
  // An empty left root.
  Folder("L0");
  File("R0/top.txt", "t");
  File("R0/d/inner.txt", "i");
  ExpectVerdict({"L0", "R0"}, 1, 1);
  ExpectVerdict({"L0", "R0", "/cs"}, 1, 2);
}

TEST_F(BatchFolders, ListingNamesBothRootsAndBothSidesOfEveryDifference) {
  Both("same.txt", "s");
  File("L/size.txt", "1");
  File("R/size.txt", "12");
  File("L/left.txt", "l");
  File("R/sub/right.txt", "r");
  Folder("L/sub");
  RunResult r = Batch({"L", "R", "/cs", "/ld"});
  ASSERT_EQ(r.Exit, 1) << Describe(r);
  ASSERT_EQ(r.Body.size(), 3u + 2 * 3) << Describe(r);
  EXPECT_EQ(r.Body[0], NotEqual(3));
  EXPECT_EQ(r.Body[1], "Folder1: L/");
  EXPECT_EQ(r.Body[2], "Folder2: R/");
  std::string all;
  for (int row = 0; row < 3; ++row) {
    const std::string& left = r.Body[3 + 2 * row];
    const std::string& right = r.Body[4 + 2 * row];
    // "1: " + the row's number + ": " + the row's text, then the same for side 2.
    const std::string number = std::to_string(row + 1) + ": ";
    EXPECT_EQ(left.rfind("1: ", 0), 0u) << left;
    EXPECT_EQ(right.rfind("2: ", 0), 0u) << right;
    EXPECT_NE(left.find(number), std::string::npos) << left;
    EXPECT_NE(right.find(number), std::string::npos) << right;
    all += left + "\n" + right + "\n";
  }
  // Each differing file stands on both sides; a missing side says so.
  EXPECT_NE(all.find("File not found:"), std::string::npos) << all;
  for (const char* name : {"size.txt", "left.txt", "sub/right.txt"}) {
    std::size_t first = all.find(name);
    ASSERT_NE(first, std::string::npos) << name << "\n" << all;
    EXPECT_NE(all.find(name, first + 1), std::string::npos) << name << "\n" << all;
  }
  EXPECT_EQ(all.find("same.txt"), std::string::npos) << all;
  // An equal pair: the verdict alone, also with "/ld".
  ExpectVerdict({"L", "L", "/cs", "/ld"}, 0, 0);
}

// Files found on one side are counted without a listing and shown with their
// sizes in one; filters on sizes and attributes hold either way.
TEST_F(BatchFolders, OneSidedFilesWithAndWithoutAListingAndUnderFilters) {
  Both("same.txt", "s");
  File("L/left.txt", "12345");
  File("L/small.txt", "1");
  File("L/sub/deep.txt", "1234567");
  File("R/only/new.txt", "123456");
  File("R/right.txt", "1234");
  File("L/size.txt", "12345678");
  File("R/size.txt", "123456789");
  File("L/ro.txt", "123");
  ASSERT_EQ(::chmod(Path("L/ro.txt").c_str(), 0444), 0);
  struct Case {
    std::string Ini;
    int Diffs;
  } cases[] = {
      {"", 7},
      // Left files under 2 bytes are passed over.
      {"FCExclSmaller=1\nFCSmaller=2\nFCSmallerUnit=0\n", 6},
      // Read-only left files are passed over.
      {"FCExclRdOnlyF=1\n", 6},
  };
  for (const Case& c : cases) {
    Settings(c.Ini);
    ExpectVerdict({"L", "R", "/cs", "/ia", "/it"}, 1, c.Diffs);
    RunResult r = Batch({"L", "R", "/cs", "/ia", "/it", "/ld"});
    ASSERT_EQ(r.Body.size(), 3u + 2 * c.Diffs) << c.Ini << Describe(r);
    EXPECT_EQ(r.Body[0], NotEqual(c.Diffs)) << c.Ini;
    std::string all;
    for (std::size_t i = 3; i < r.Body.size(); ++i) all += r.Body[i] + "\n";
    for (const char* shown : {"5 Bytes", "7 Bytes", "6 Bytes", "4 Bytes", "8 Bytes", "9 Bytes"})
      EXPECT_NE(all.find(shown), std::string::npos) << c.Ini << shown << "\n" << all;
  }
}

// The size, date and attribute filters judge a file found only on the right
// by its own size, time and attributes, as they judge a left file: beside a
// left folder's files (the right folder listed with the left one) and below a
// right-only folder (walked on its own), with a listing and without.
TEST_F(BatchFolders, FiltersJudgeRightOnlyFilesByTheirOwnDetails) {
  const long now = static_cast<long>(::time(nullptr));
  Both("same.txt", "same");
  File("R/tiny.txt", "123456");
  File("R/only/tiny.txt", "123456");
  File("R/big.txt", "12345678901234567890", now);
  File("R/only/big.txt", "12345678901234567890", now);
  File("R/old.txt", "12345678901234567890");
  File("R/only/old.txt", "12345678901234567890");
  File("R/.hidden.txt", "12345678901234567890", now);
  File("R/.hid/in.txt", "12345678901234567890", now);
  struct Case {
    const char* Ini;
    std::vector<std::string> Listed;  // the right-only files the run shows
  } cases[] = {
      {"",
       {"tiny.txt", "only/tiny.txt", "big.txt", "only/big.txt", "old.txt", "only/old.txt",
        ".hidden.txt", ".hid/in.txt"}},
      {"FCExclSmaller=1\nFCSmaller=10\nFCSmallerUnit=0\n",
       {"big.txt", "only/big.txt", "old.txt", "only/old.txt", ".hidden.txt", ".hid/in.txt"}},
      {"FCExclLarger=1\nFCLarger=10\nFCLargerUnit=0\n", {"tiny.txt", "only/tiny.txt"}},
      {"FCExclOlder=1\nFCUseDaysAgo=1\nFCOlderDays=1000\n",
       {"big.txt", "only/big.txt", ".hidden.txt", ".hid/in.txt"}},
      {"FCExclNewer=1\nFCUseDaysAgo=1\nFCNewerDays=1000\n",
       {"tiny.txt", "only/tiny.txt", "old.txt", "only/old.txt"}},
      {"FCExclHiddenF=1\nFCExclHiddenD=1\n",
       {"tiny.txt", "only/tiny.txt", "big.txt", "only/big.txt", "old.txt", "only/old.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ini);
    Settings(c.Ini);
    const int n = static_cast<int>(c.Listed.size());
    ExpectVerdict({"L", "R", "/cs", "/ia", "/it"}, 1, n);
    RunResult r = Batch({"L", "R", "/cs", "/ia", "/it", "/ld"});
    ASSERT_EQ(r.Body.size(), 3u + 2 * n) << Describe(r);
    EXPECT_EQ(r.Body[0], NotEqual(n));
    std::string rights;
    for (std::size_t i = 4; i < r.Body.size(); i += 2) rights += r.Body[i] + "\n";
    for (const std::string& name : c.Listed)
      EXPECT_NE(rights.find(" " + name + "\n"), std::string::npos) << name << "\n" << rights;
  }
}

TEST_F(BatchFolders, AttributesTimesAndSubFoldersByOption) {
  Both("attr.txt", "a");
  ASSERT_EQ(::chmod(Path("R/attr.txt").c_str(), 0444), 0);  // read-only on the right
  ExpectVerdict({"L", "R"}, 1, 1);
  ExpectVerdict({"L", "R", "/ia"}, 0, 0);

  File("L/time.txt", "t", 1500000000);
  File("R/time.txt", "t", 1500000100);
  ExpectVerdict({"L", "R", "/ia"}, 1, 1);
  ExpectVerdict({"L", "R", "/ia", "/it"}, 0, 0);

  File("L/sub/s.txt", "1");
  File("R/sub/s.txt", "22");
  ExpectVerdict({"L", "R", "/ia", "/it"}, 0, 0);
  ExpectVerdict({"L", "R", "/ia", "/it", "/cs"}, 1, 1);
  // Options are seen only from the fourth parameter on, and only exactly.
  ExpectVerdict({"L", "R", "/IA", "/it"}, 1, 1);
}

TEST_F(BatchFolders, IncludeExcludeAndFolderPatterns) {
  Both("keep.txt", "k");
  File("L/other.bin", "1");
  File("R/other.bin", "22");
  File("L/tmp/t.txt", "1");
  File("R/tmp/t.txt", "22");
  ExpectVerdict({"L", "R", "/cs"}, 1, 2);
  ExpectVerdict({"L", "R", "/cs", "/ip", "*.txt"}, 1, 1);
  ExpectVerdict({"L", "R", "/cs", "/ip", "\"*.txt\"", "/ef", "tmp"}, 0, 0);
  ExpectVerdict({"L", "R", "/cs", "/ep", "\"*.bin\""}, 1, 1);
  ExpectVerdict({"L", "R", "/cs", "/ep", "*.bin", "/ef", "\"t*;x\""}, 0, 0);
  // A right-only file that the include patterns leave out is no difference.
  File("R/extra.bin", "e");
  ExpectVerdict({"L", "R", "/ip", "*.txt"}, 0, 0);
}

TEST_F(BatchFolders, ContentIsComparedAtTheSettingsLevelAndNothingHangs) {
  File("L/c.txt", "abc");
  File("R/c.txt", "abd");  // same size and time
  ExpectVerdict({"L", "R"}, 0, 0);
  // A folder pair list setting does not replace the command line's pair.
  Settings("FCContent=8\nFCUseFPL=1\n");
  ExpectVerdict({"L", "R"}, 1, 1);
  // A FIFO of the same name on both sides is never opened.
  ASSERT_EQ(::mkfifo(Path("L/pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(Path("R/pipe").c_str(), 0644), 0);
  File("R/c.txt", "abc");
  ExpectVerdict({"L", "R", "/cs"}, 0, 0);
}

TEST_F(BatchFolders, FoldersThatCannotBeComparedEndWithTheirExitCodes) {
  Both("a.txt", "a");
  File("plain", "x");
  struct Case {
    std::vector<std::string> Args;
    int Exit;
    std::string Line;  // the start of the one line on stderr
  } cases[] = {
      {{"none", "R"}, 2, "ERROR: "},
      {{"plain/sub", "R"}, 2, "ERROR: "},  // a path through a regular file
      {{"plain", "R"}, 2, "ERROR: "},
      {{"L", "none"}, 3, "ERROR: "},
      {{"L", "plain"}, 3, "ERROR: "},
      {{"none", "none2"}, 2, "ERROR: "},  // the left side is named first
      {{"", "R"}, 9, "ERROR: Invalid Foldername!"},
      {{"L", ""}, 9, "ERROR: Invalid Foldername!"},
  };
  for (const Case& c : cases) {
    RunResult r = Batch(c.Args);
    EXPECT_EQ(r.Exit, c.Exit) << Describe(r);
    EXPECT_TRUE(r.HasBanner) << Describe(r);
    EXPECT_TRUE(r.Body.empty()) << Describe(r);
    const std::vector<std::string> err = SplitLines(r.Err);
    ASSERT_EQ(err.size(), 1u) << Describe(r);
    EXPECT_EQ(err[0].rfind(c.Line, 0), 0u) << Describe(r);
    EXPECT_GT(err[0].size(), std::string("ERROR: ").size()) << Describe(r);
  }
  // The reason names the folder.
  RunResult r = Batch({"L", "none"});
  EXPECT_NE(r.Err.find("none"), std::string::npos) << Describe(r);
  // A single name.
  r = RunProgram({"/d", "L"}, Dir_, Scratch_);
  EXPECT_EQ(r.Exit, 9) << Describe(r);
  EXPECT_TRUE(r.Body.empty()) << Describe(r);
  EXPECT_EQ(r.Err, "ERROR: Invalid Foldername!\n") << Describe(r);
}

// A file that cannot be opened and a sub-folder that cannot be listed, run
// as a user without the rights to them: each is named on a "WARNING:" line,
// the verdict and listing still come, and the code says which tree had such
// entries (the left one first).
TEST_F(BatchFolders, EntriesThatCannotBeReadAreNamedAndSetTheExitCode) {
  Settings("FCContent=8\n");  // equal sizes: the files are opened
  Both("same.txt", "same");
  Both("secret.txt", "1234");
  Both("locked/in.txt", "in");
  Both("open/in.txt", "in");
  const std::vector<std::string> unreadable{"L/secret.txt", "L/locked", "R/secret.txt", "R/locked"};
  auto unlock = [&] {
    for (const std::string& p : unreadable) ::chmod(Path(p).c_str(), 0755);
  };
  // Whatever fails, the tree can be removed afterwards.
  struct OnExit {
    std::function<void()> Run;
    ~OnExit() { Run(); }
  } unlockAtEnd{unlock};
  const std::string leftFile = "WARNING: L/secret.txt could not be read (";
  const std::string leftFolder = "WARNING: L/locked/ could not be read (";
  const std::string rightFile = "WARNING: R/secret.txt could not be read (";
  const std::string rightFolder = "WARNING: R/locked/ could not be read (";
  struct Case {
    const char* Name;
    std::vector<std::string> Locked;
    int Exit;
    std::vector<std::string> Warnings;  // the start of each stderr line, sorted
  } cases[] = {
      {"left tree", {"L/secret.txt", "L/locked"}, 2, {leftFolder, leftFile}},
      {"right tree", {"R/secret.txt", "R/locked"}, 3, {rightFolder, rightFile}},
      {"both trees", {"L/locked", "R/secret.txt"}, 2, {leftFolder, rightFile}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    unlock();
    for (const std::string& p : c.Locked) ASSERT_EQ(::chmod(Path(p).c_str(), 0), 0);
    for (bool listing : {false, true}) {
      std::vector<std::string> args{"/d", "L", "R", "/cs", "/IniFile=" + Ini_.string()};
      if (listing) args.push_back("/ld");
      RunOptions opt;
      opt.ObeyPermissions = true;
      const RunResult r = RunProgramWith(args, Dir_, Scratch_, opt);
      EXPECT_EQ(r.Exit, c.Exit) << Describe(r);
      std::vector<std::string> err = SplitLines(r.Err);
      std::sort(err.begin(), err.end());
      ASSERT_EQ(err.size(), c.Warnings.size()) << Describe(r);
      for (std::size_t i = 0; i < err.size(); ++i)
        EXPECT_EQ(err[i].rfind(c.Warnings[i], 0), 0u) << Describe(r);
      // The verdict counts both entries as differences; the listing shows them.
      ASSERT_FALSE(r.Body.empty()) << Describe(r);
      EXPECT_EQ(r.Body[0].rfind("Folders are NOT equal: ", 0), 0u) << Describe(r);
      if (!listing) {
        EXPECT_EQ(r.Body.size(), 1u) << Describe(r);
        continue;
      }
      const int n = std::stoi(r.Body[0].substr(std::string("Folders are NOT equal: ").size()));
      EXPECT_GE(n, 2) << Describe(r);
      EXPECT_EQ(r.Body.size(), 3u + 2 * n) << Describe(r);
      for (const char* name : {"secret.txt", "locked"})
        EXPECT_NE(r.Out.find(name), std::string::npos) << Describe(r);
      EXPECT_EQ(r.Out.find("open/in.txt"), std::string::npos) << Describe(r);
    }
  }
}

// Trees deeper than one path may reach (PATH_MAX): every folder is walked,
// and every file looked up and opened, relative to its folder's handle.
class DeepBatchFolders : public BatchFolders {
 protected:
  static constexpr int kLevels = 110;  // 41 bytes a level: 4,510 bytes deep
  const std::string kName = std::string(40, 'd');

  void TearDown() override {
    for (const char* side : {"L", "R"}) deeptree::RemoveTree(Path(side));
    BatchFolders::TearDown();
  }
  // The deepest folder of a side (made on first use); the caller closes it.
  int Bottom(const std::string& side) {
    Folder(side);
    const int root = ::open(Path(side).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int bottom = deeptree::MakeChain(root, kName, kLevels);
    ::close(root);
    return bottom;
  }
  // A file at the bottom of a side with a fixed time.
  void DeepFile(const std::string& side, const std::string& name, std::string_view bytes) {
    const int bottom = Bottom(side);
    ASSERT_GE(bottom, 0);
    ASSERT_TRUE(deeptree::WriteAt(bottom, name, bytes));
    deeptree::SetTimeAt(bottom, name, 1500000000);
    ::close(bottom);
  }
  void DeepRemove(const std::string& side, const std::string& name) {
    const int bottom = Bottom(side);
    deeptree::RemoveAt(bottom, name);
    ::close(bottom);
  }
};

TEST_F(DeepBatchFolders, TreesDeeperThanAPathReachAreComparedToTheirBottom) {
  Settings("FCContent=8\n");  // whole content: both files are opened deep down
  Both("top.txt", "top");
  for (const char* side : {"L", "R"}) {
    DeepFile(side, "same.txt", "equal bytes");
    DeepFile(side, "content.txt", "abc");
  }
  ASSERT_GT(Path("L").size() + kLevels * (kName.size() + 1), std::size_t{PATH_MAX});
  ExpectVerdict({Path("L"), Path("R"), "/cs"}, 0, 0);

  struct Case {
    const char* What;
    std::function<void()> Change, Undo;
    std::string Listed;  // the differing file's name in the listing
  } cases[] = {
      {"same size, other content", [&] { DeepFile("R", "content.txt", "abd"); },
       [&] { DeepFile("R", "content.txt", "abc"); }, "content.txt"},
      {"only on the right", [&] { DeepFile("R", "right.txt", "r"); },
       [&] { DeepRemove("R", "right.txt"); }, "right.txt"},
      {"only on the left", [&] { DeepFile("L", "left.txt", "l"); },
       [&] { DeepRemove("L", "left.txt"); }, "left.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Change();
    RunResult r = Batch({Path("L"), Path("R"), "/cs", "/ld"});
    EXPECT_EQ(r.Exit, 1) << Describe(r);
    ASSERT_EQ(r.Body.size(), 3u + 2) << Describe(r);
    EXPECT_EQ(r.Body[0], NotEqual(1));
    // Both sides' rows name the file by its whole relative path.
    const std::string tail = kName + "/" + c.Listed;
    for (int row : {3, 4}) {
      EXPECT_NE(r.Body[row].find(tail), std::string::npos) << r.Body[row].substr(0, 200);
      EXPECT_GT(r.Body[row].size(), std::size_t{PATH_MAX}) << r.Body[row].substr(0, 200);
    }
    c.Undo();
    ExpectVerdict({Path("L"), Path("R"), "/cs"}, 0, 0);
  }
}

}  // namespace
