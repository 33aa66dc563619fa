/*
 * Tests the pre-scan list: allocating and freeing through a unique_ptr, how folder-pair headers
 * and file items store their arguments, the MaxPreScanItems cap, rewriting pair text, and freeing
 * chunks already read. Items are appended with AddPreScanFolderPair and AddPreScanFile, both of
 * which return false once the list is full.
 */
#include <gtest/gtest.h>

#include "foundation/files/PreScanList.h"

namespace {

TEST(PreScanList, FreeingANullListLeavesNull) {
  std::unique_ptr<PreScanList> list;
  // Freeing an empty pointer is allowed and leaves it null.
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
  // The header stores its last argument as Folder and its third as PairText, with Flag 1 and no
  // Name; a file item stores its first argument as Attr, with Flag 0.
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
  // Only the header and items with Flag 2 get the new pair text; Flag 0 items stay empty.
  SetPreScanPairText("/other/", *list);
  EXPECT_EQ(list->Items[0].PairText, "/other/");
  EXPECT_TRUE(list->Items[1].PairText.empty());
  EXPECT_EQ(list->Items[2].PairText, "/other/");
}

TEST(PreScanList, AFullListRefusesMoreItems) {
  PreScanList list;
  // One below the cap, exactly one more item fits, after which both kinds of add are refused and
  // the size stays at the cap.
  list.Items.resize(MaxPreScanItems - 1);
  EXPECT_TRUE(AddPreScanFile(0, "/f/", "last", list, 0, 0));
  EXPECT_FALSE(AddPreScanFile(0, "/f/", "over", list, 0, 0));
  EXPECT_FALSE(AddPreScanFolderPair(0, "", "/r/", list, "/l/"));
  EXPECT_EQ(list.Items.size(), MaxPreScanItems);
  EXPECT_EQ(list.Items.back().Name, "last");
}

// The filler frees the chunks its reader is through with: only whole chunks
// before the reader's mark go, the items after it stay readable, and the
// count stays.
TEST(PreScanList, DroppingConsumedFreesOnlyWholeChunksBeforeTheMark) {
  constexpr std::size_t chunk = PreScanItemStore::ChunkItems;
  PreScanList list;
  // Each chunk's items share one folder string, so its weak pointer expires only once every item
  // of that chunk is freed.
  std::vector<std::weak_ptr<const std::string>> folders;
  for (std::size_t c = 0; c < 3; ++c) {
    auto folder = std::make_shared<const std::string>("/f" + std::to_string(c) + "/");
    folders.push_back(folder);
    // Two full chunks and a third holding 100 items.
    const std::size_t n = c < 2 ? chunk : 100;
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_TRUE(AddPreScanFile(0, SharedPath(folder), "n" + std::to_string(i), list, 0, 0));
  }
  const std::size_t total = list.Items.size();

  list.DropConsumed();  // nothing consumed yet
  EXPECT_FALSE(folders[0].expired());

  struct Case {
    std::size_t Consumed;
    bool Expired[3];
  };
  const Case cases[] = {
      {chunk - 1, {false, false, false}},  // the first chunk is not through yet
      {chunk + 10, {true, false, false}},
      {total, {true, true, false}},  // the last chunk is not whole
  };
  for (const Case& c : cases) {
    list.Consumed(c.Consumed);
    list.DropConsumed();
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(folders[k].expired(), c.Expired[k]) << "consumed " << c.Consumed << " chunk " << k;
    EXPECT_EQ(list.Items.size(), total);
    EXPECT_EQ(list.Items[total - 1].Name, "n99");
    EXPECT_EQ(list.Items[total - 1].Folder, "/f2/");
  }
}

}  // namespace
