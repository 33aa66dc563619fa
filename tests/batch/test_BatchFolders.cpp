#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "batch/BatchFolders.h"
#include "foldercompare/FcTempTree.h"
#include "foldercompare/LinkFixture.h"
#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"

namespace {

// The batch command through its function: exit codes and texts.
class BatchFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeTolerance(2); }

  FcTempTree t;
  int Batch(std::vector<std::string> args, BatchLeftovers* leftovers = nullptr) {
    args.insert(args.begin(), "tarvik");
    BatchParams params(args);
    lines.clear();
    errors.clear();
    return BatchCompareFolders(
        params, [&](const std::string& s) { lines.push_back(s); },
        [&](const std::string& s) { errors.push_back(s); }, leftovers);
  }
  std::vector<std::string> lines;
  std::vector<std::string> errors;
};

TEST_F(BatchFoldersTest, ExitCodesAndTexts) {
  t.File("L/a.txt", "1", 1000000);
  t.File("R/a.txt", "1", 1000000);
  t.File("L/sub/b.txt", "1");
  t.File("file", "x");
  ::Settings.FolderUsePairList = true;  // the command line's pair is compared all the same
  ::unsetenv("DISPLAY");                // no display is ever needed
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R")}), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"Folders are equal"});
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ld"}), 1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Folders are NOT equal: 1 different files!");
  EXPECT_EQ(lines[1], "Folder1: " + t.Path("L") + "/");
  EXPECT_EQ(lines[3].substr(0, 5), "1:   ");
  EXPECT_NE(lines[3].find("sub/b.txt"), std::string::npos);
  EXPECT_NE(lines[4].find(" Path not found: "), std::string::npos);  // no right "sub"
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ep", "\"b*.*\""}), 0);
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ef", "sub"}), 0);
  EXPECT_TRUE(errors.empty());
  // Errors go their own way: no result line is written.
  EXPECT_EQ(Batch({"/d", t.Path("none"), t.Path("R")}), 2);
  EXPECT_EQ(errors,
            std::vector<std::string>{"ERROR: Folder1  [" + t.Path("none") + "]  not found!"});
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("file")}), 3);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, 15), "ERROR: Folder2 ");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Batch({"/d", "", t.Path("R")}), 9);
  EXPECT_EQ(errors, std::vector<std::string>{"ERROR: Invalid Foldername!"});
  EXPECT_TRUE(lines.empty());
  ::Settings = ProgramSettings();
}

// Symbolic links: the listing names no file through a link to a folder, shows
// each link with its target, lists the dangling link, compares a link to a
// file by its file, reaches no file twice through a loop, and the folders
// the links lead to stay as they were.
// A caller that ends the process after the run gets the walk's listings
// instead of their being freed; the verdict and the listing are the same.
TEST_F(BatchFoldersTest, LeavesTheListingsToACallerThatEndsTheProcess) {
  for (int i = 0; i < 30; ++i) {
    const std::string rel = "d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt";
    t.File("L/" + rel, "same" + std::to_string(i), 1000000);
    if (i % 7 != 0)
      t.File("R/" + rel, i % 5 == 0 ? "diff" + std::to_string(i) : "same" + std::to_string(i),
             1000000);
  }
  t.File("L/onlyleft/x.txt", "x", 1000000);
  t.File("R/onlyright/y.txt", "y", 1000000);
  for (const char* list : {"/it", "/ld"}) {
    const std::vector<std::string> args{"/d", t.Path("L"), t.Path("R"), "/cs", list};
    const int freed = Batch(args);
    const std::vector<std::string> freedLines = lines;
    BatchLeftovers leftovers;
    EXPECT_EQ(Batch(args, &leftovers), freed) << list;
    EXPECT_EQ(freed, 1) << list;
    EXPECT_EQ(lines, freedLines) << list;
    EXPECT_TRUE(errors.empty()) << list;
    ASSERT_EQ(leftovers.size(), 1u) << list;
    EXPECT_NE(leftovers[0], nullptr) << list;
    EXPECT_EQ(leftovers[0].use_count(), 1) << list;  // nothing else holds them
  }
}

TEST_F(BatchFoldersTest, LinksAreEntriesNeverWalkedThrough) {
  LinkFixture f(t);
  const auto victims = f.Victims();
  for (bool withFile : {false, true}) {
    // The same text as on the left makes the link to a file equal.
    t.File("victimfile.txt", withFile ? "left file body" : "victim file", 1000000);
    EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("R"), "/cs", "/ld"}), 1);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    auto count = [&](const std::string& what) {
      int n = 0;
      for (std::size_t p = all.find(what); p != std::string::npos; p = all.find(what, p + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("v2.txt"), 0) << all;  // never reached through a link
    EXPECT_EQ(count("deep"), 0) << all;
    EXPECT_EQ(count("linkdir -> ../victim"), 1) << all;
    EXPECT_EQ(count("onlyleft -> ../victim"), 1) << all;
    EXPECT_EQ(count("dangling -> nowhere"), 1) << all;
    EXPECT_EQ(count("difflink -> one"), 1) << all;
    EXPECT_EQ(count("difflink -> two"), 1) << all;
    EXPECT_EQ(count("same"), 0) << all;     // equal links
    EXPECT_EQ(count("a/f.txt"), 2) << all;  // one row: left and right, never via the loop
    EXPECT_EQ(count("loop"), 0) << all;
    EXPECT_EQ(count("linkfile.txt"), withFile ? 0 : 2) << all;
    // Below the right link to a folder nothing is looked up.
    auto rightMissing = [&](const std::string& rel) {
      for (const std::string& l : lines)
        if (l.rfind("2:", 0) == 0 && l.find(" Path not found: ") != std::string::npos &&
            l.size() >= rel.size() && l.compare(l.size() - rel.size(), rel.size(), rel) == 0)
          return true;
      return false;
    };
    EXPECT_TRUE(rightMissing("  linkdir/v1.txt")) << all;
    EXPECT_TRUE(rightMissing("  onlyleft/new.txt")) << all;
    // a/f.txt, v1.txt, own.txt, new.txt, dangling, difflink, two right-only
    // links, and linkfile.txt when it differs.
    EXPECT_EQ(lines[0],
              "Folders are NOT equal: " + std::to_string(withFile ? 8 : 9) + " different files!")
        << all;
  }
  t.File("victimfile.txt", "victim file", 1000000);
  EXPECT_EQ(f.Victims(), victims);
  ::Settings = ProgramSettings();
}

}  // namespace
