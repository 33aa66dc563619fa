#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "batch/BatchFolders.h"
#include "foldercompare/FcTempTree.h"
#include "foundation/FileInfo.h"
#include "foundation/Settings.h"

namespace {

// The batch command through its function: exit codes and texts.
class BatchFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeTolerance(2); }

  FcTempTree t;
  int Batch(std::vector<std::string> args) {
    args.insert(args.begin(), "tarvik");
    BatchParams params(args);
    lines.clear();
    return BatchCompareFolders(params, [&](const std::string& s) { lines.push_back(s); });
  }
  std::vector<std::string> lines;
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
  EXPECT_EQ(Batch({"/d", t.Path("none"), t.Path("R")}), 2);
  EXPECT_EQ(lines,
            std::vector<std::string>{"ERROR: Folder1  [" + t.Path("none") + "]  not found!"});
  EXPECT_EQ(Batch({"/d", t.Path("L"), t.Path("file")}), 3);
  EXPECT_EQ(lines[0].substr(0, 15), "ERROR: Folder2 ");
  EXPECT_EQ(Batch({"/d", "", t.Path("R")}), 9);
  EXPECT_EQ(lines, std::vector<std::string>{"ERROR: Invalid Foldername!"});
  ::Settings = ProgramSettings();
}

}  // namespace
