#include <gtest/gtest.h>

#include "FcTempTree.h"
#include "foldercompare/PreScan.h"
#include "foundation/ffFileInfo.h"

namespace {

std::atomic<std::uint8_t> gState{3};

TPreScanParams Params(const FcTempTree& t, const TSettings& s) {
  TPreScanParams p;
  p.FolderL = t.Path("L");
  p.FolderR = t.Path("R");
  p.Settings = std::make_shared<const TSettings>(s);
  p.Masks = std::make_shared<const TffFileMasks>(TffFileMasks::Parse("*", "", ""));
  return p;
}

// "H:<relative folder>" for a header, the relative path with its flag else.
std::vector<std::string> Walk(const FcTempTree& t, TPreScanParams p, TPreScanFlags& flags) {
  TPreScanList list;
  const std::size_t root = t.Path("L").size() + 1;
  {
    TPreScanFolder scan(std::move(p), list, flags, gState);
    scan.Start();
    scan.Join();
  }
  std::vector<std::string> out;
  for (const TPreScanItem& i : list.Items) {
    if (i.Flag == 1)
      out.push_back("H:" + i.Folder.substr(root));
    else
      out.push_back(i.Folder.substr(root) + i.Name + (i.Flag == 2 ? "*" : ""));
  }
  return out;
}

TEST(PreScan, OrderHeadersAndCounts) {
  FcTempTree t;
  t.File("L/b.txt", "12");
  t.File("L/a/x.txt", "123");
  t.File("L/c/y.txt", "1");
  t.Folder("L/empty");
  TSettings s;
  s.FCFldFirst = true;
  TPreScanFlags flags;
  EXPECT_EQ(Walk(t, Params(t, s), flags),
            (std::vector<std::string>{"H:", "H:a/", "a/x.txt*", "H:c/", "c/y.txt*", "H:empty/",
                                      "b.txt*"}));
  EXPECT_EQ(flags.FileCount, 3);
  EXPECT_EQ(flags.FolderCount, 4);
  EXPECT_EQ(flags.ByteCount, 6);
  EXPECT_TRUE(flags.Done);
  EXPECT_FALSE(flags.Running);

  s.FCFldFirst = false;
  TPreScanFlags flags2;
  EXPECT_EQ(
      Walk(t, Params(t, s), flags2),
      (std::vector<std::string>{"H:", "H:a/", "a/x.txt", "b.txt*", "H:c/", "c/y.txt", "H:empty/"}));
  TPreScanParams p = Params(t, s);
  p.WithSubfolders = false;
  TPreScanFlags flags3;
  EXPECT_EQ(Walk(t, std::move(p), flags3), (std::vector<std::string>{"H:", "b.txt"}));
}

TEST(PreScan, Filters) {
  FcTempTree t;
  const long day = 86400;
  t.File("L/small.txt", std::string(10, 'x'), 1000 * day);
  t.File("L/large.txt", std::string(3000, 'x'), 1000 * day);
  t.File("L/old.txt", "x", 10 * day);
  t.File("L/.hidden", "x", 1000 * day);
  t.File("L/skip.bak", "x", 1000 * day);
  t.File("L/tmp/inner.txt", "x", 1000 * day);
  TSettings s;
  s.FCExclSmaller = true;
  s.FCSmaller = 2;
  s.FCSmallerUnit = 0;
  s.FCExclLarger = true;
  s.FCLarger = 2;
  s.FCLargerUnit = 1;  // 2 KiB
  s.FCExclOlder = true;
  s.FCUseDaysAgo = false;
  s.FCOlderTS = UnixTimeToFileTime(100 * day, 0);
  s.FCExclHiddenF = 1;
  TPreScanParams p = Params(t, s);
  p.Masks = std::make_shared<const TffFileMasks>(TffFileMasks::Parse("*.*", "*.bak", "tmp"));
  TPreScanFlags flags;
  EXPECT_EQ(Walk(t, std::move(p), flags), (std::vector<std::string>{"H:", "small.txt*"}));

  // Half a second of tolerance at the date bounds.
  TPreScanFilter f = TPreScanFilter::FromSettings(s);
  const std::int64_t older = UnixTimeToFileTime(100 * day, 0);
  EXPECT_TRUE(f.TakesFile(0, 5, older - 4000000));
  EXPECT_FALSE(f.TakesFile(0, 5, older - 6000000));
  // Size units; a bound beyond 64 bits saturates.
  s.FCSmaller = 2;
  s.FCSmallerUnit = 2;
  f = TPreScanFilter::FromSettings(s);
  EXPECT_EQ(f.SmallerBytes, 2097152);
  s.FCLarger = 2000000000;
  s.FCLargerUnit = 4;
  f = TPreScanFilter::FromSettings(s);
  EXPECT_EQ(f.LargerBytes, std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(f.TakesFile(0, std::numeric_limits<std::int64_t>::max(), older));
}

TEST(PreScan, AStopRightAfterStartIsNeverLost) {
  FcTempTree t;
  for (int i = 0; i < 50; ++i) t.File("L/d" + std::to_string(i) + "/f.txt", "x");
  TSettings s;
  // The thread never clears the stop flag itself, so a stop that comes before
  // the thread looks at it (here: even before it starts) ends the walk at once.
  for (int round = 0; round < 20; ++round) {
    TPreScanList list;
    TPreScanFlags flags;
    TPreScanFolder scan(Params(t, s), list, flags, gState);
    flags.StopRequested = true;
    scan.Start();
    scan.Join();
    EXPECT_FALSE(flags.Running);
    EXPECT_TRUE(flags.Done);
    EXPECT_EQ(flags.FolderCount, 1);
    EXPECT_EQ(flags.FileCount, 0);
  }
  // A stop while it runs ends it too; the destructor stops and joins.
  TPreScanList list;
  TPreScanFlags flags;
  {
    TPreScanFolder scan(Params(t, s), list, flags, gState);
    scan.Start();
  }
  EXPECT_FALSE(flags.Running);
}

TEST(PreScan, CountersCanBeReadWhileItRuns) {
  FcTempTree t;
  for (int i = 0; i < 200; ++i)
    t.File("L/d" + std::to_string(i % 20) + "/f" + std::to_string(i), "xy");
  TSettings s;
  TPreScanList list;
  TPreScanFlags flags;
  TPreScanFolder scan(Params(t, s), list, flags, gState);
  scan.Start();
  int seen = 0;
  while (flags.Running) seen = std::max(seen, flags.FileCount.load());
  scan.Join();
  EXPECT_LE(seen, 200);
  EXPECT_EQ(flags.FileCount, 200);
  EXPECT_EQ(flags.ByteCount, 400);
  EXPECT_EQ(list.Count(), 200 + 21);
}

TEST(PreScan, StopsAtItsEntryLimit) {
  FcTempTree t;
  for (int i = 0; i < 40; ++i) t.File("L/f" + std::to_string(i), "x");
  TSettings s;
  TPreScanParams p = Params(t, s);
  p.EntryLimit = 10;
  TPreScanFlags flags;
  auto items = Walk(t, std::move(p), flags);
  EXPECT_EQ(flags.FolderCount + flags.FileCount, 11);  // stops once past the limit
  EXPECT_EQ(items.size(), 11u);                        // the header and ten files
}

TEST(PreScan, LinkCyclesAreNotFollowed) {
  FcTempTree t;
  t.File("L/a/f.txt", "x");
  std::filesystem::create_symlink(t.Path("L"), t.Path("L/a/loop"));
  TSettings s;
  TPreScanFlags flags;
  auto items = Walk(t, Params(t, s), flags);
  EXPECT_EQ(flags.FileCount, 1);
  EXPECT_EQ(items.size(), 3u);
}

}  // namespace
