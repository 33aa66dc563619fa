#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "FcTempTree.h"
#include "foldercompare/PreScan.h"
#include "foundation/files/FileInfo.h"

namespace {

std::atomic<std::uint8_t> gState{3};

PreScanOptions Params(const FcTempTree& t, const ProgramSettings& s) {
  PreScanOptions p;
  p.FolderL = t.Path("L");
  p.FolderR = t.Path("R");
  p.Settings = std::make_shared<const ProgramSettings>(s);
  p.Masks = std::make_shared<const FileMasks>(FileMasks::Parse("*", "", ""));
  return p;
}

// "H:<relative folder>" for a header, the relative path with its flag else.
std::vector<std::string> ItemsOf(const FcTempTree& t, const PreScanList& list) {
  const std::size_t root = t.Path("L").size() + 1;
  std::vector<std::string> out;
  for (const PreScanItem& i : list.Items) {
    if (i.Flag == 1)
      out.push_back("H:" + i.Folder.substr(root));
    else
      out.push_back(i.Folder.substr(root) + i.Name + (i.Flag == 2 ? "*" : ""));
  }
  return out;
}

std::vector<std::string> Walk(const FcTempTree& t, PreScanOptions p, PreScanStatus& flags) {
  PreScanList list;
  {
    PreScanFolder scan(std::move(p), list, flags, gState);
    scan.Start();
    scan.Join();
  }
  return ItemsOf(t, list);
}

TEST(PreScan, OrderHeadersAndCounts) {
  FcTempTree t;
  t.File("L/b.txt", "12");
  t.File("L/a/x.txt", "123");
  t.File("L/c/y.txt", "1");
  t.Folder("L/empty");
  ProgramSettings s;
  s.FolderFoldersFirst = true;
  PreScanStatus flags;
  EXPECT_EQ(Walk(t, Params(t, s), flags),
            (std::vector<std::string>{"H:", "H:a/", "a/x.txt*", "H:c/", "c/y.txt*", "H:empty/",
                                      "b.txt*"}));
  EXPECT_EQ(flags.FileCount, 3);
  EXPECT_EQ(flags.FolderCount, 4);
  EXPECT_EQ(flags.ByteCount, 6);
  EXPECT_TRUE(flags.Done);
  EXPECT_FALSE(flags.Running);

  s.FolderFoldersFirst = false;
  PreScanStatus flags2;
  EXPECT_EQ(
      Walk(t, Params(t, s), flags2),
      (std::vector<std::string>{"H:", "H:a/", "a/x.txt", "b.txt*", "H:c/", "c/y.txt", "H:empty/"}));
  PreScanOptions p = Params(t, s);
  p.WithSubfolders = false;
  PreScanStatus flags3;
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
  ProgramSettings s;
  s.FilterSmallerOn = true;
  s.FilterSmallerSize = 2;
  s.FilterSmallerUnit = 0;
  s.FilterLargerOn = true;
  s.FilterLargerSize = 2;
  s.FilterLargerUnit = 1;  // 2 KiB
  s.FilterOlderOn = true;
  s.FilterDatesInDays = false;
  s.FilterOlderTime = UnixTimeToFileTime(100 * day, 0);
  s.FilterFileHidden = 1;
  PreScanOptions p = Params(t, s);
  p.Masks = std::make_shared<const FileMasks>(FileMasks::Parse("*.*", "*.bak", "tmp"));
  PreScanStatus flags;
  EXPECT_EQ(Walk(t, std::move(p), flags), (std::vector<std::string>{"H:", "small.txt*"}));

  // Half a second of tolerance at the date bounds.
  PreScanFilter f = PreScanFilter::FromSettings(s);
  const std::int64_t older = UnixTimeToFileTime(100 * day, 0);
  EXPECT_TRUE(f.TakesFile(0, 5, older - 4000000));
  EXPECT_FALSE(f.TakesFile(0, 5, older - 6000000));
  // Size units; a bound beyond 64 bits saturates.
  s.FilterSmallerSize = 2;
  s.FilterSmallerUnit = 2;
  f = PreScanFilter::FromSettings(s);
  EXPECT_EQ(f.SmallerBytes, 2097152);
  s.FilterLargerSize = 2000000000;
  s.FilterLargerUnit = 4;
  f = PreScanFilter::FromSettings(s);
  EXPECT_EQ(f.LargerBytes, std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(f.TakesFile(0, std::numeric_limits<std::int64_t>::max(), older));
}

TEST(PreScan, AStopRightAfterStartIsNeverLost) {
  FcTempTree t;
  for (int i = 0; i < 50; ++i) t.File("L/d" + std::to_string(i) + "/f.txt", "x");
  ProgramSettings s;
  // The thread never clears the stop flag itself, so a stop that comes before
  // the thread looks at it (here: even before it starts) ends the walk at once.
  for (int round = 0; round < 20; ++round) {
    PreScanList list;
    PreScanStatus flags;
    PreScanFolder scan(Params(t, s), list, flags, gState);
    flags.StopRequested = true;
    scan.Start();
    scan.Join();
    EXPECT_FALSE(flags.Running);
    EXPECT_TRUE(flags.Done);
    EXPECT_EQ(flags.FolderCount, 1);
    EXPECT_EQ(flags.FileCount, 0);
  }
  // A stop while it runs ends it too; the destructor stops and joins.
  PreScanList list;
  PreScanStatus flags;
  {
    PreScanFolder scan(Params(t, s), list, flags, gState);
    scan.Start();
  }
  EXPECT_FALSE(flags.Running);
}

TEST(PreScan, CountersCanBeReadWhileItRuns) {
  FcTempTree t;
  for (int i = 0; i < 200; ++i)
    t.File("L/d" + std::to_string(i % 20) + "/f" + std::to_string(i), "xy");
  ProgramSettings s;
  PreScanList list;
  PreScanStatus flags;
  PreScanFolder scan(Params(t, s), list, flags, gState);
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
  ProgramSettings s;
  PreScanOptions p = Params(t, s);
  p.EntryLimit = 10;
  PreScanStatus flags;
  auto items = Walk(t, std::move(p), flags);
  EXPECT_EQ(flags.FolderCount + flags.FileCount, 11);  // stops once past the limit
  EXPECT_EQ(items.size(), 11u);                        // the header and ten files
}

// No link is walked through: a loop, a link to a folder outside the tree
// and a dangling link are one item each, a link to a file is that file.
TEST(PreScan, LinksAreItemsNeverWalkedThrough) {
  FcTempTree t;
  t.File("L/a/f.txt", "x");
  t.File("victim/v1.txt", "victim");
  t.File("victim/deep/v2.txt", "victim");
  std::filesystem::create_symlink(t.Path("L"), t.Path("L/a/loop"));
  std::filesystem::create_symlink("../../victim", t.Path("L/a/linkdir"));
  std::filesystem::create_symlink(t.Path("victim/v1.txt"), t.Path("L/linkfile"));
  std::filesystem::create_symlink("nowhere", t.Path("L/dangling"));
  ProgramSettings s;
  PreScanStatus flags;
  EXPECT_EQ(Walk(t, Params(t, s), flags),
            (std::vector<std::string>{"H:", "H:a/", "a/f.txt*", "a/linkdir", "a/loop", "dangling*",
                                      "linkfile"}));
  EXPECT_EQ(flags.FileCount, 5);
  EXPECT_EQ(flags.FolderCount, 2);
  // The link to a file counts its file's bytes; the others their texts'.
  EXPECT_EQ(flags.ByteCount, 1 + 12 + t.Path("L").size() + 7 + 6);
}

// A walk that lists ahead lets the owner's thread read folders for it, from
// the far end of the tree, until the readings waiting for the walk hold more
// than ReadAheadLimit entries; the walk takes them, and its list is the one
// it makes alone.
TEST(PreScan, ReadsAheadForTheWalkUpToItsLimit) {
  FcTempTree t;
  for (int d = 0; d < 12; ++d)
    for (int f = 0; f < 5; ++f)
      t.File("L/d" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "/f" + std::to_string(f),
             "x");
  t.Folder("R");
  ProgramSettings s;
  PreScanOptions alone = Params(t, s);
  alone.ListAhead = true;
  PreScanStatus aloneFlags;
  const std::vector<std::string> expected = Walk(t, alone, aloneFlags);

  // The walk is held at its first folder below the top while this thread
  // reads ahead.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, released = false;
  std::vector<std::string> readAhead;
  const std::thread::id me = std::this_thread::get_id();
  const std::string left = t.Path("L") + "/";
  PreScanOptions p = Params(t, s);
  p.ListAhead = true;
  p.ReadAheadLimit = 12;
  p.FolderFault = [&](const std::string& folder) {
    std::unique_lock lock(m);
    if (std::this_thread::get_id() == me) {
      if (folder.compare(0, left.size(), left) == 0)
        readAhead.push_back(folder.substr(left.size()));
    } else if (folder == left + "d00/") {
      held = true;
      cv.notify_all();
      cv.wait(lock, [&] { return released; });
    }
    return 0;
  };
  PreScanList list;
  PreScanStatus flags;
  PreScanFolder scan(std::move(p), list, flags, gState);
  scan.Start();
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return held; });
  }
  while (scan.HelpStep()) {
  }
  {
    std::lock_guard lock(m);
    // Five entries a folder: past 12 waiting, after the third, no more.
    EXPECT_EQ(readAhead, (std::vector<std::string>{"d11/", "d10/", "d09/"}));
    released = true;
  }
  cv.notify_all();
  scan.Join();
  EXPECT_EQ(ItemsOf(t, list), expected);
  EXPECT_EQ(flags.FileCount, 60);
}

}  // namespace
