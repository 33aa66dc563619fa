// A reader walks the pre-scan list while the filler still adds to it: it
// sees every item, complete and in order, and learns when the walk ended.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/files/PreScanList.h"

namespace {

TEST(ThreadsPreScanList, AReaderFollowsTheFillerAcrossChunks) {
  constexpr std::size_t kItems = 3 * PreScanItemStore::ChunkItems + 17;
  PreScanList list;
  std::vector<std::string> seen;
  std::vector<const PreScanItem*> places;
  std::size_t endedAt = 0;
  std::thread reader([&] {
    std::size_t i = 0;
    for (; list.WaitForItem(i); ++i) {
      const PreScanItem& item = list.Items[i];
      seen.push_back(item.Name + "/" + std::to_string(item.Size) + "/" + std::to_string(item.Flag));
      places.push_back(&item);
    }
    endedAt = i;
  });
  for (std::size_t i = 0; i < kItems; ++i) {
    ASSERT_TRUE(AddPreScanFile(0, "/l/", "f" + std::to_string(i), list, 0, 0));
    // Completed after the add, before it is published.
    list.Items.back().Size = static_cast<std::int64_t>(i);
    list.Items.back().Flag = i % 2 == 0 ? 2 : 0;
    if (i % 7 == 0 || i + 1 == kItems) list.Publish();
  }
  list.Close();
  reader.join();
  ASSERT_EQ(seen.size(), kItems);
  EXPECT_EQ(endedAt, kItems);
  for (std::size_t i = 0; i < kItems; ++i) {
    EXPECT_EQ(seen[i],
              "f" + std::to_string(i) + "/" + std::to_string(i) + "/" + (i % 2 == 0 ? "2" : "0"));
    // Items never move while more are added.
    EXPECT_EQ(places[i], &list.Items[i]);
  }
}

// The filler hands items over a batch at a time, and the rest when the walk
// ends, so that a reader catching up is woken a few hundred items at a time.
TEST(ThreadsPreScanList, ItemsAreHandedOverInBatches) {
  constexpr std::size_t kBatch = PreScanList::PublishBatchItems;
  PreScanList list;
  std::size_t lastSeen = 0;
  std::thread reader([&] {
    for (std::size_t i = 0; list.WaitForItem(i); ++i) lastSeen = i + 1;
  });
  std::vector<std::size_t> published, expected;
  for (std::size_t i = 1; i <= 2 * kBatch + 10; ++i) {
    AddPreScanFile(0, "/l/", "f", list, 0, 0);
    list.PublishBatch();
    published.push_back(list.PublishedCount());
    expected.push_back(i / kBatch * kBatch);
  }
  list.Close();
  reader.join();
  EXPECT_EQ(published, expected);
  EXPECT_EQ(list.PublishedCount(), 2 * kBatch + 10);
  EXPECT_EQ(lastSeen, 2 * kBatch + 10);
}

TEST(ThreadsPreScanList, AWaitingReaderWakesWhenTheWalkEndsWithoutItems) {
  PreScanList list;
  bool got = true;
  std::thread reader([&] { got = list.WaitForItem(0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  list.Close();
  reader.join();
  EXPECT_FALSE(got);
  // A list already published and closed answers at once.
  ASSERT_TRUE(AddPreScanFolderPair(1, "", "/r/", list, "/l/"));
  list.Close();
  EXPECT_TRUE(list.WaitForItem(0));
  EXPECT_FALSE(list.WaitForItem(1));
}

}  // namespace
