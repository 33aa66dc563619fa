#include <gtest/gtest.h>

#include "foundation/files/PreScanList.h"

namespace {

TEST(PreScanList, FreeingANullListLeavesNull) {
  std::unique_ptr<PreScanList> list;
  FreePreScanList(list);
  EXPECT_EQ(list, nullptr);
  AllocPreScanList(list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 0);
  FreePreScanList(list);
  EXPECT_EQ(list, nullptr);
}

TEST(PreScanList, HeaderAndFiles) {
  std::unique_ptr<PreScanList> list;
  AllocPreScanList(list);
  ASSERT_TRUE(AddPreScanFolderPair(5, "*.txt", "/right/", *list, "/left/"));
  ASSERT_TRUE(AddPreScanFile(1, "/left/a/", "x.txt", *list, 123, 456));
  ASSERT_TRUE(AddPreScanFile(0, "/left/b/", "y.txt", *list, 7, 8));
  EXPECT_EQ(list->Count(), 3);

  const PreScanItem& header = list->Items[0];
  EXPECT_EQ(header.Flag, 1);
  EXPECT_EQ(header.RootLen, 5);
  EXPECT_EQ(header.Folder, "/left/");
  EXPECT_EQ(header.MasksText, "*.txt");
  EXPECT_EQ(header.PairText, "/right/");
  EXPECT_TRUE(header.Name.empty());

  const PreScanItem& file = list->Items[1];
  EXPECT_EQ(file.Flag, 0);
  EXPECT_EQ(file.Attr, 1u);
  EXPECT_EQ(file.Folder, "/left/a/");
  EXPECT_EQ(file.Name, "x.txt");
  EXPECT_EQ(file.Size, 123);
  EXPECT_EQ(file.Time, 456);
  EXPECT_EQ(file.RootLen, 0);
  EXPECT_TRUE(file.PairText.empty());

  list->Items[2].Flag = 2;  // flagged by the pre-scan
  SetPreScanPairText("/other/", *list);
  EXPECT_EQ(list->Items[0].PairText, "/other/");
  EXPECT_TRUE(list->Items[1].PairText.empty());
  EXPECT_EQ(list->Items[2].PairText, "/other/");
}

TEST(PreScanList, AFullListRefusesMoreItems) {
  PreScanList list;
  list.Items.resize(MaxPreScanItems - 1);
  EXPECT_TRUE(AddPreScanFile(0, "/f/", "last", list, 0, 0));
  EXPECT_FALSE(AddPreScanFile(0, "/f/", "over", list, 0, 0));
  EXPECT_FALSE(AddPreScanFolderPair(0, "", "/r/", list, "/l/"));
  EXPECT_EQ(list.Items.size(), MaxPreScanItems);
  EXPECT_EQ(list.Items.back().Name, "last");
}

}  // namespace
