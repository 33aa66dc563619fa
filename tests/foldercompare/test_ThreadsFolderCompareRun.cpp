// The run and its pre-scan thread together, as the dialog drives them: the
// window's thread reads the counters while the walk goes on, cancels while
// it waits, and starts a new pre-scan while one runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "CompareRunRig.h"
#include "DeepTree.h"
#include "FaultIo.h"
#include "FcTempTree.h"
#include "foldercompare/FolderCompareRun.h"
#include "foundation/files/FileInfo.h"
#include "foundation/view/ViewModel.h"

namespace {

// A host that polls like the dialog's display timer.
struct PollingHost : IFolderCompareHost {
  const PreScanStatus* Flags = nullptr;
  int MaxSeen = 0;
  void WaitWhileRunning(const std::atomic<bool>& running) override {
    while (running) {
      if (Flags) MaxSeen = std::max(MaxSeen, Flags->FileCount.load());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

class ThreadsCompFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTimeTolerance(2);
    for (int i = 0; i < 300; ++i) {
      std::string rel = "d" + std::to_string(i % 30) + "/f" + std::to_string(i);
      t.File("L/" + rel, "abc", 1000000);
      t.File("R/" + rel, i % 50 == 0 ? "abd" : "abc", 1000000);
    }
    settings.FolderContentLevel = 8;
  }
  // A run on the fixture's settings with its logs in t.
  std::unique_ptr<RunRig> NewRun(IFolderCompareHost& host) {
    return std::make_unique<RunRig>(settings, prompter, t.Path("log"), host);
  }
  FolderCompareOptions Options() const {
    FolderCompareOptions o;
    o.FolderL = t.Path("L");
    o.FolderR = t.Path("R");
    return o;
  }
  FcTempTree t;
  ProgramSettings settings;
  NoPrompt prompter;
};

TEST_F(ThreadsCompFolder, RunWhileTheWindowReadsTheCounters) {
  PollingHost host;
  auto rig = NewRun(host);
  FolderCompareRun& run = rig->Run;
  host.Flags = &run.PreScanFlags();
  ASSERT_TRUE(run.CompareFolders(Options()));
  EXPECT_LE(host.MaxSeen, 300);
  EXPECT_EQ(run.Counters().FilesL, 300);
  EXPECT_EQ(run.Counters().Diffs, 6);
  EXPECT_EQ(FolderCompareState, cfsIdle);
}

TEST_F(ThreadsCompFolder, CancelWhileWaitingAndRestartsWhileRunning) {
  PollingHost host;
  auto rig = NewRun(host);
  FolderCompareRun& run = rig->Run;
  // The options change while the walk goes on: each start stops the last.
  FolderCompareState = cfsWaiting;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(run.StartPreScan(Options()));
  // Cancel while waiting for Start: the walk ends, nothing is compared.
  run.Cancel();
  EXPECT_EQ(FolderCompareState, cfsIdle);
  run.WaitForPreScan();
  EXPECT_FALSE(run.PreScanRunning());
  // A new session after it.
  FolderCompareState = cfsWaiting;
  ASSERT_TRUE(run.StartPreScan(Options()));
  ASSERT_TRUE(run.Start());
  run.Run();
  EXPECT_EQ(run.Counters().FilesL, 300);
  EXPECT_EQ(EntryCount, 300 + 30);
}

// The list file that is watched is the one the last pre-scan read, also when
// it could not be used: fixing a broken list restarts the pre-scan.
TEST_F(ThreadsCompFolder, TheWatcherFollowsTheListFile) {
  struct Host : IFolderCompareHost {
    std::mutex M;
    std::vector<std::string> Changed;
    void ListFileChanged(const std::string& path) override {
      std::lock_guard lock(M);
      Changed.push_back(path);
    }
    bool Saw(const std::string& path) {
      for (int i = 0; i < 500; ++i) {
        {
          std::lock_guard lock(M);
          for (const std::string& c : Changed)
            if (c == path) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    }
  } host;
  const std::string a = t.File("a.fpl", t.Path("L") + "/*  " + t.Path("R") + "\n");
  const std::string b = t.File("b.fpl", "%x=broken\n");
  auto rig = NewRun(host);
  FolderCompareRun& run = rig->Run;
  FolderCompareOptions o;
  o.ListMode = true;
  FolderCompareState = cfsWaiting;
  o.ListFile = a;
  ASSERT_TRUE(run.StartPreScan(o));
  o.ListFile = b;
  EXPECT_FALSE(run.StartPreScan(o));  // the list cannot be used ...
  EXPECT_TRUE(run.WatchingList());    // ... but its file is watched
  FcTempTree::SetTime(b, 1700000000, 0);
  EXPECT_TRUE(host.Saw(b));
  // Back to a single pair: nothing is watched.
  ASSERT_TRUE(run.StartPreScan(Options()));
  EXPECT_FALSE(run.WatchingList());
  run.StopPreScan();
  FolderCompareState = cfsIdle;
}

// The batch mode compares while the pre-scan still lists the left tree (and
// each right folder beside it). The run must come out exactly as one that
// waited for the walk: the same rows, counters and log, also with folders
// first, right-only subtrees, folders without a passing file, names whose
// kind differs by side, a right folder that cannot be read and a walk cut
// at its limit.
struct RunResult {
  FolderCompareCounters Counters;
  bool MaxEntry = false;
  std::vector<std::string> Rows;
  std::string Log;
};

std::string SlurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult RunOnce(const FcTempTree& t, const ProgramSettings& settings, IErrorPrompter& prompter,
                  bool whileListing, int preScanLimit,
                  std::function<int(const std::string&)> fault = {},
                  IFolderCompareHost* ownHost = nullptr,
                  std::function<void(FolderCompareRun&)> setUp = {}) {
  IFolderCompareHost plainHost;
  RunRig rig(settings, prompter, t.Path("log"), ownHost ? *ownHost : plainHost);
  FolderCompareRun& run = rig.Run;
  if (setUp) setUp(run);
  run.PreScanLimit = preScanLimit;
  run.FolderFault = fault;
  FolderCompareOptions o;
  o.FolderL = t.Path("L");
  o.FolderR = t.Path("R");
  o.Include = "*.txt";
  o.CompareWhileListing = whileListing;
  std::filesystem::remove(rig.Logs.LogFileName(0));
  EXPECT_TRUE(run.CompareFolders(o));
  EXPECT_FALSE(run.PreScanRunning());
  RunResult r;
  r.Counters = run.Counters();
  r.MaxEntry = run.MaxEntryHit();
  for (int i = 0; i < EntryCount; ++i) {
    for (int side : {1, 2}) {
      const ViewEntry* e = Entries[side][i];
      r.Rows.push_back(std::to_string(side) + " " + e->Text.str() + " " +
                       std::to_string(static_cast<int>(e->Status)) + " " + std::to_string(e->Mark) +
                       " " + std::to_string(e->Differs) + " " + std::to_string(e->Attr) + " " +
                       std::to_string(e->Time));
    }
  }
  r.Log = SlurpFile(rig.Logs.LogFileName(0));
  return r;
}

// A run that compared while listing came out as the one that waited for the
// walk: the same rows, counts, limit and log.
void ExpectSameRun(const RunResult& whileListing, const RunResult& waited,
                   const std::string& where) {
  EXPECT_EQ(whileListing.Rows, waited.Rows) << where;
  EXPECT_EQ(whileListing.Counters.FilesL, waited.Counters.FilesL) << where;
  EXPECT_EQ(whileListing.Counters.Diffs, waited.Counters.Diffs) << where;
  EXPECT_EQ(whileListing.Counters.RightOnly, waited.Counters.RightOnly) << where;
  EXPECT_EQ(whileListing.Counters.Errors, waited.Counters.Errors) << where;
  EXPECT_EQ(whileListing.MaxEntry, waited.MaxEntry) << where;
  EXPECT_EQ(whileListing.Log, waited.Log) << where;
}

// A content compare of both sides that writes its log.
ProgramSettings LoggedContentSettings() {
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderWriteLog = true;
  settings.FolderCompareBothSides = true;
  return settings;
}

// Right-only subtrees, folders without a passing file, names whose kind
// differs by side, links, a FIFO and folder rows with their own times.
void MixedTree(FcTempTree& t) {
  for (int i = 0; i < 400; ++i) {
    const std::string rel = "d" + std::to_string(i % 23) + "/s" + std::to_string(i % 3) + "/f" +
                            std::to_string(i) + ".txt";
    t.File("L/" + rel, "abc" + std::to_string(i), 1000000);
    if (i % 37 != 0)
      t.File("R/" + rel, i % 41 == 0 ? "abX" + std::to_string(i) : "abc" + std::to_string(i),
             1000000);
  }
  t.File("L/top.txt", "1", 1000000);
  t.File("R/top.txt", "2", 1000000);
  t.File("L/nofile/skipped.bin", "x");  // a folder with no passing file
  t.File("R/nofile/right.txt", "r");
  t.File("R/onlyright/deep/x.txt", "r");
  t.File("L/onlyleft/deep/deeper/x.txt", "l", 1000000);
  t.File("L/onlyleft/y.txt", "l", 1000000);
  t.File("L/kind/folder_on_right.txt", "f", 1000000);
  t.File("R/kind/folder_on_right.txt/inner.txt", "i", 1000000);
  t.File("L/kind/file_on_right.txt/inner.txt", "i", 1000000);
  t.File("R/kind/file_on_right.txt", "f", 1000000);
  t.File("L/kind/linked.txt", "same", 1000000);
  t.File("R/kind/target.bin", "same", 1000000);
  std::filesystem::create_symlink("target.bin", t.Path("R/kind/linked.txt"));
  t.File("L/kind/fifo.txt", "f", 1000000);
  ASSERT_EQ(::mkfifo(t.Path("R/kind/fifo.txt").c_str(), 0644), 0);
  // Folder rows carry their own folders' times and attributes, each side's.
  t.File("L/.hidden/sub/h.txt", "h", 1000000);
  t.File("R/.hidden/sub/h.txt", "H", 1000000);
  for (const char* f : {"L/d1", "R/d1", "L/.hidden", "R/.hidden/sub"})
    std::filesystem::last_write_time(t.Path(f), std::filesystem::file_time_type::clock::now() -
                                                    std::chrono::hours(f[0] == 'L' ? 5 : 9));
}

TEST(ThreadsCompareWhileListing, GivesTheRunThatWaitedForTheWalk) {
  SetTimeTolerance(2);
  FcTempTree t;
  MixedTree(t);
  const std::string unreadable = t.Path("R/d5") + "/";
  auto fault = [unreadable](const std::string& folder) { return folder == unreadable ? 5 : 0; };
  ProgramSettings settings = LoggedContentSettings();
  NoPrompt prompter;
  for (bool foldersFirst : {false, true}) {
    for (int limit : {MaxPreScanEntries, 150, -1}) {
      settings.FolderFoldersFirst = foldersFirst;
      // -1: the whole walk with a right folder that cannot be read.
      auto faultOf = limit < 0 ? std::function<int(const std::string&)>(fault) : nullptr;
      if (limit < 0) limit = MaxPreScanEntries;
      const RunResult waited = RunOnce(t, settings, prompter, false, limit, faultOf);
      const RunResult streamed = RunOnce(t, settings, prompter, true, limit, faultOf);
      const std::string where = "folders first " + std::to_string(foldersFirst) + ", limit " +
                                std::to_string(limit) + (faultOf ? ", unreadable" : "");
      ExpectSameRun(streamed, waited, where);
      EXPECT_EQ(waited.Counters.UnreadFolders, faultOf ? 1 : 0) << where;
      EXPECT_EQ(streamed.MaxEntry, limit == 150) << where;
      EXPECT_GT(waited.Counters.Diffs, 5) << where;
    }
  }
  EXPECT_EQ(FolderCompareState, cfsIdle);
}

// The walk, once through, frees the items the compare is done with while the
// compare still works on the rest: a compare held far behind the walk (over
// several chunks of items) comes out as one that waited for the walk.
TEST(ThreadsCompareWhileListing, TheWalkFreesOnlyWhatTheCompareIsThrough) {
  SetTimeTolerance(2);
  FcTempTree t;
  constexpr int files = 2 * static_cast<int>(PreScanItemStore::ChunkItems) + 700;
  for (int i = 0; i < files; ++i) {
    const std::string rel = "d" + std::to_string(i % 17) + "/f" + std::to_string(i) + ".txt";
    t.File("L/" + rel, "l" + std::to_string(i), 1000000);
    if (i % 50 == 0) t.File("R/" + rel, i % 100 == 0 ? "l" + std::to_string(i) : "r", 1000000);
  }
  // Holds the compare, past its first chunk of items (a pair pumps more
  // than once), until the walk has ended.
  struct HoldingHost : IFolderCompareHost {
    const PreScanStatus* Flags = nullptr;
    int Pumps = 0;
    bool Held = false;
    void Pump() override {
      if (++Pumps != static_cast<int>(PreScanItemStore::ChunkItems) + 300) return;
      Held = Flags->Running.load();
      Flags->Running.wait(true);
    }
  } host;
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderWriteLog = true;
  settings.FolderCompareBothSides = true;
  NoPrompt prompter;
  const RunResult waited = RunOnce(t, settings, prompter, false, MaxPreScanEntries);
  // (A walk through before the compare came to the hold, as on a busy
  // machine or under a sanitizer, is tried again a few times: the case is
  // the walk ending first. Each run must match whether held or not.)
  for (int attempt = 0; attempt < 3 && !host.Held; ++attempt) {
    host.Pumps = 0;
    const RunResult held =
        RunOnce(t, settings, prompter, true, MaxPreScanEntries, {}, &host,
                [&host](FolderCompareRun& run) { host.Flags = &run.PreScanFlags(); });
    EXPECT_EQ(held.Rows, waited.Rows);
    EXPECT_EQ(held.Counters.FilesL, files);
    EXPECT_EQ(held.Counters.Diffs, waited.Counters.Diffs);
    EXPECT_EQ(held.Log, waited.Log);
  }
  EXPECT_EQ(FolderCompareState, cfsIdle);
}

// The compare's thread reads folders for the walk while it waits, from the
// far end of the tree. Holds a walk at its first folder until the other
// thread has read all it can; records which thread read each left folder.
class HeldWalk {
 public:
  HeldWalk(const FcTempTree& t, std::string hold, std::string release, std::string unreadable)
      : Left_(t.Path("L") + "/"),
        Hold_(Left_ + hold),
        Release_(Left_ + release),
        Unreadable_(std::move(unreadable)) {}
  // The folder fault hook of the run (the compare runs on this thread).
  std::function<int(const std::string&)> Hook(std::function<void()> onRelease = {}) {
    const std::thread::id helper = std::this_thread::get_id();
    return [this, helper, onRelease](const std::string& folder) {
      const bool byHelper = std::this_thread::get_id() == helper;
      std::unique_lock lock(M_);
      const bool isLeft = folder.compare(0, Left_.size(), Left_) == 0;
      if (isLeft) Readers_[folder.substr(Left_.size())].insert(byHelper ? "helper" : "walk");
      if (isLeft && byHelper && Released_) ++ReadAfterRelease_;
      if (byHelper && folder == Release_ && !Released_) {
        Released_ = true;
        if (onRelease) onRelease();
        Cv_.notify_all();
      }
      // (A guard against a hang, not a measure: the helper comes at once.)
      if (!byHelper && folder == Hold_)
        Cv_.wait_for(lock, std::chrono::seconds(60), [this] { return Released_; });
      return folder == Unreadable_ ? 5 : 0;
    };
  }
  bool Released() {
    std::lock_guard lock(M_);
    return Released_;
  }
  std::set<std::string> Readers(const std::string& rel) {
    std::lock_guard lock(M_);
    return Readers_[rel];
  }
  // Left folders the helper read after the release.
  int ReadAfterRelease() {
    std::lock_guard lock(M_);
    return ReadAfterRelease_;
  }

 private:
  const std::string Left_, Hold_, Release_, Unreadable_;
  std::mutex M_;
  std::condition_variable Cv_;
  bool Released_ = false;
  int ReadAfterRelease_ = 0;
  std::map<std::string, std::set<std::string>> Readers_;
};

// The walk takes the readings the other thread made ahead of it: the run
// comes out as one that waited for the walk, and the walk read none of the
// folders the other thread had read before it came.
TEST(ThreadsCompareWhileListing, TakesTheFoldersReadAheadByTheOtherThread) {
  SetTimeTolerance(2);
  FcTempTree t;
  MixedTree(t);
  ProgramSettings settings = LoggedContentSettings();
  NoPrompt prompter;
  for (bool foldersFirst : {false, true}) {
    for (int limit : {MaxPreScanEntries, 150, -1}) {
      settings.FolderFoldersFirst = foldersFirst;
      const bool withFault = limit < 0;
      if (limit < 0) limit = MaxPreScanEntries;
      const std::string unreadable = withFault ? t.Path("R/d5") + "/" : std::string();
      auto fault = [unreadable](const std::string& folder) { return folder == unreadable ? 5 : 0; };
      const std::string where = "folders first " + std::to_string(foldersFirst) + ", limit " +
                                std::to_string(limit) + (withFault ? ", unreadable" : "");
      const RunResult waited = RunOnce(t, settings, prompter, false, limit, fault);
      // The walk's first folder below the top is ".hidden"; the other
      // thread reads the rest from the last, "d0/s0/" at the end.
      HeldWalk held(t, ".hidden/", "d0/s0/", unreadable);
      const RunResult shared = RunOnce(t, settings, prompter, true, limit, held.Hook());
      ASSERT_TRUE(held.Released()) << where;
      ExpectSameRun(shared, waited, where);
      EXPECT_EQ(shared.Counters.FilesR, waited.Counters.FilesR) << where;
      for (const char* f : {"onlyleft/", "onlyleft/deep/deeper/", "kind/", "d22/s2/", "d5/", "d1/"})
        EXPECT_EQ(held.Readers(f), std::set<std::string>{"helper"}) << where << " " << f;
    }
  }
  EXPECT_EQ(FolderCompareState, cfsIdle);
}

// A cancel while the other thread reads ahead ends the shared walk: that
// thread reads nothing more, the walk stops, and the run ends.
TEST(ThreadsCompareWhileListing, ACancelWhileReadingAheadEndsTheSharedWalk) {
  SetTimeTolerance(2);
  FcTempTree t;
  MixedTree(t);
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderCompareBothSides = true;
  NoPrompt prompter;
  // Canceled when the other thread reads "kind/", well before it is through.
  HeldWalk held(t, ".hidden/", "kind/", "");
  const RunResult r = RunOnce(t, settings, prompter, true, MaxPreScanEntries,
                              held.Hook([] { FolderCompareState = cfsCancel; }));
  ASSERT_TRUE(held.Released());
  EXPECT_EQ(held.ReadAfterRelease(), 0);
  EXPECT_EQ(held.Readers("d0/"), std::set<std::string>{});
  EXPECT_EQ(held.Readers(".hidden/sub/"), std::set<std::string>{});
  EXPECT_EQ(r.Counters.FilesL, 0);
  EXPECT_EQ(FolderCompareState, cfsIdle);
}

// A walk that lists ahead looks for a right folder once: below one that is
// not there it looks for none.
TEST(ThreadsCompareWhileListing, BelowAMissingRightFolderNoneIsLookedFor) {
  SetTimeTolerance(2);
  FcTempTree t;
  t.File("L/same.txt", "s", 1000000);
  t.File("R/same.txt", "s", 1000000);
  t.File("L/gone/a/b/x.txt", "x", 1000000);
  t.File("L/gone/a/y.txt", "y", 1000000);
  std::mutex m;
  std::vector<std::string> asked;
  const std::string right = t.Path("R");
  auto record = [&](const std::string& folder) {
    std::lock_guard<std::mutex> lock(m);
    if (folder.compare(0, right.size(), right) == 0) asked.push_back(folder.substr(right.size()));
    return 0;
  };
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderCompareBothSides = true;
  NoPrompt prompter;
  const RunResult r = RunOnce(t, settings, prompter, true, MaxPreScanEntries, record);
  EXPECT_EQ(r.Counters.FilesL, 3);
  EXPECT_EQ(r.Counters.Diffs, 2);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/gone/"), asked.end());
  EXPECT_EQ(std::find(asked.begin(), asked.end(), "/gone/a/"), asked.end());
  EXPECT_EQ(std::find(asked.begin(), asked.end(), "/gone/a/b/"), asked.end());
  // The rows are those of a run that waited for the walk.
  const RunResult waited = RunOnce(t, settings, prompter, false, MaxPreScanEntries);
  EXPECT_EQ(r.Rows, waited.Rows);
}

// A left folder replaced by a link just before the walk enters it is passed
// over: nothing outside the tree is compared through it, whether the walk
// looked the folder up when it listed its parent or took it by its kind.
TEST(ThreadsCompareWhileListing, AFolderTurnedIntoALinkIsNotEntered) {
  SetTimeTolerance(2);
  FcTempTree t;
  t.File("L/keep.txt", "k", 1000000);
  t.File("R/keep.txt", "k", 1000000);
  t.File("outside/secret.txt", "s", 1000000);
  const std::string sub = t.Path("L/sub");
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderCompareBothSides = true;
  NoPrompt prompter;
  for (bool details : {true, false}) {
    std::filesystem::remove(sub);
    t.File("L/sub/a.txt", "a", 1000000);
    std::filesystem::remove_all(t.Path("moved"));
    auto swap = [&](const std::string& folder) {
      if (folder == sub + "/") {
        std::filesystem::rename(sub, t.Path("moved"));
        std::filesystem::create_symlink(t.Path("outside"), sub);
      }
      return 0;
    };
    IFolderCompareHost host;
    RunRig rig(settings, prompter, t.Path("log"), host);
    rig.Run.FolderFault = swap;
    FolderCompareOptions o;
    o.FolderL = t.Path("L");
    o.FolderR = t.Path("R");
    o.CompareWhileListing = true;
    o.OneSidedDetails = details;
    o.KeepRows = details;
    ASSERT_TRUE(rig.Run.CompareFolders(o));
    ASSERT_TRUE(std::filesystem::is_symlink(sub));
    // keep.txt alone was compared, and found equal.
    EXPECT_EQ(rig.Run.Counters().FilesL, 1) << details;
    EXPECT_EQ(rig.Run.Counters().Diffs, 0) << details;
  }
}

// Deeper than one path reaches: both ways of running find the one
// difference at the bottom and call the equal file equal.
TEST(ThreadsCompareWhileListing, TreesDeeperThanPathMax) {
  SetTimeTolerance(2);
  FcTempTree t;
  const std::string name(60, 'n');
  for (const char* side : {"L", "R"}) {
    t.Folder(side);
    const int root = ::open(t.Path(side).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int bottom = deeptree::MakeChain(root, name, 75);  // 61 bytes a level
    ::close(root);
    ASSERT_GE(bottom, 0);
    ASSERT_TRUE(deeptree::WriteAt(bottom, "same.txt", "same"));
    ASSERT_TRUE(deeptree::WriteAt(bottom, "diff.txt", side[0] == 'L' ? "left" : "rght"));
    for (const char* f : {"same.txt", "diff.txt"}) deeptree::SetTimeAt(bottom, f, 1000000);
    // Found only by the right-only walk down there.
    if (side[0] == 'R') {
      ASSERT_TRUE(deeptree::WriteAt(bottom, "right.txt", "r"));
    }
    ::close(bottom);
  }
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderCompareBothSides = true;
  NoPrompt prompter;
  for (bool whileListing : {false, true}) {
    const RunResult r = RunOnce(t, settings, prompter, whileListing, MaxPreScanEntries);
    EXPECT_EQ(r.Counters.FilesL, 2) << whileListing;
    EXPECT_EQ(r.Counters.FilesR, 3) << whileListing;
    EXPECT_EQ(r.Counters.Diffs, 2) << whileListing;
    EXPECT_EQ(r.Counters.RightOnly, 1) << whileListing;
    EXPECT_EQ(r.Counters.Errors, 0) << whileListing;
  }
  for (const char* side : {"L", "R"}) deeptree::RemoveTree(t.Path(side));
}

// Counts the reads of each file and which threads made them; the reads of
// one file always fail.
class ReadRecorder : public ISystemIo {
 public:
  explicit ReadRecorder(std::string failing) : Failing_(std::move(failing)) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    const std::string path = faultio::PathOf(fd);
    {
      std::lock_guard lock(M_);
      ++Reads_[path];
      if (std::this_thread::get_id() != Test_) {
        ++OtherThread_;
        ByOther_.insert(path);
      }
    }
    if (path == Failing_) {
      errno = EIO;
      return -1;
    }
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  std::map<std::string, int> Reads() {
    std::lock_guard lock(M_);
    return Reads_;
  }
  int OtherThread() {
    std::lock_guard lock(M_);
    return OtherThread_;
  }
  bool ReadByOther(const std::string& path) {
    std::lock_guard lock(M_);
    return ByOther_.count(path) > 0;
  }

 private:
  const std::string Failing_;
  const std::thread::id Test_ = std::this_thread::get_id();
  std::mutex M_;
  std::map<std::string, int> Reads_;
  std::set<std::string> ByOther_;
  int OtherThread_ = 0;
};

// The pairs of equal size are compared as their folders are listed, by the
// thread that lists them (but for the top folder's): a file is read as often as when the compare
// reads it itself (but for a folder both threads came to at once), a pair that cannot be read is
// left to the compare, which reports it, and the run comes out as one that waited for the walk, at
// every content level and with files of several blocks.
TEST(ThreadsCompareWhileListing, ComparesThePairsAsTheirFoldersAreListed) {
  SetTimeTolerance(2);
  FcTempTree t;
  MixedTree(t);
  const std::string block(32768, 'b');
  const std::string threeBlocks = block + block + block.substr(0, 1000);
  for (int i = 0; i < 12; ++i) {
    const std::string rel = "big" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt";
    std::string right = threeBlocks;
    if (i % 4 == 1) right[10] = 'x';                // the first block differs
    if (i % 4 == 2) right[right.size() - 1] = 'x';  // the last one
    if (i % 4 == 3) right[right.size() / 2] = 'x';  // the middle one
    t.File("L/" + rel, threeBlocks, 1000000);
    t.File("R/" + rel, right, 1000000);
  }
  t.File("L/big0/empty.txt", "", 1000000);
  t.File("R/big0/empty.txt", "", 1000000);
  t.File("L/io/bad.txt", "same", 1000000);
  t.File("R/io/bad.txt", "same", 1000000);
  ProgramSettings settings = LoggedContentSettings();
  settings.FolderBufferSizeIndex = 0;  // 32 KB blocks
  NoPrompt prompter;
  const std::string bad = t.Path("R/io/bad.txt");
  for (int level : {8, 3, 1}) {
    settings.FolderContentLevel = level;
    const std::string where = "level " + std::to_string(level);
    ReadRecorder waitedReads(bad);
    ffSetIo(&waitedReads);
    const RunResult waited = RunOnce(t, settings, prompter, false, MaxPreScanEntries);
    ReadRecorder streamedReads(bad);
    ffSetIo(&streamedReads);
    const RunResult streamed = RunOnce(t, settings, prompter, true, MaxPreScanEntries);
    ffSetIo(nullptr);
    ExpectSameRun(streamed, waited, where);
    EXPECT_EQ(waited.Counters.Errors, 1) << where;
    EXPECT_GT(streamedReads.OtherThread(), 0) << where;
    // The top folder's pairs are the compare's own: the other thread reads
    // ahead only once the top folder is listed, which the walk hands over
    // before it reads any pair.
    EXPECT_FALSE(streamedReads.ReadByOther(t.Path("L/top.txt"))) << where;
    std::map<std::string, int> reads = streamedReads.Reads(), once = waitedReads.Reads();
    EXPECT_GT(reads[bad], once[bad]) << where;
    for (const std::string& path : {bad, t.Path("L/io/bad.txt")}) {
      reads.erase(path);
      once.erase(path);
    }
    // A folder that both threads came to at once is read by both; no other
    // file is read twice.
    int twice = 0;
    for (const auto& [path, n] : once) {
      EXPECT_GE(reads[path], n) << where << " " << path;
      EXPECT_LE(reads[path], 2 * n) << where << " " << path;
      twice += reads[path] > n ? 1 : 0;
    }
    EXPECT_EQ(reads.size(), once.size()) << where;
    EXPECT_LT(twice, static_cast<int>(once.size()) / 4) << where;
    EXPECT_GT(once.size(), 30u) << where;
  }
}

// Changes the run's content level or block size as the first file's content
// is compared, as the dialog's sliders do during a run.
class ChangeAtFirstFile : public IFolderCompareHost {
 public:
  FolderCompareRun* Run = nullptr;
  int Level = -1;       // the new level, or -1
  int BlockIndex = -1;  // the new block size's index, or -1
  void ContentStarted(const std::string&) override {
    if (Done_ || !Run) return;
    Done_ = true;
    if (Level >= 0) Run->SetContentLevel(Level);
    if (BlockIndex >= 0) Run->Settings().FolderBufferSizeIndex = BlockIndex;
  }

 private:
  bool Done_ = false;
};

// A pair compared ahead by the walk stands for the run's own read only when
// it was made at the level and with the block size the run reads at: a run
// whose level or block size changed reads the pair again. The pair differs
// only in its last byte, which the start-of-file compare ahead (32 KiB
// blocks) never reads.
TEST(ThreadsCompareWhileListing, APairComparedAheadIsReadAgainAtAnotherLevelOrBlockSize) {
  SetTimeTolerance(2);
  FcTempTree t;
  t.File("L/a/first.txt", "same", 1000000);
  t.File("R/a/first.txt", "same", 1000000);
  const std::string bytes(3 * 32768 + 100, 'b');
  std::string last = bytes;
  last.back() = 'x';
  t.File("L/b/pair.txt", bytes, 1000000);
  t.File("R/b/pair.txt", last, 1000000);
  ProgramSettings settings = LoggedContentSettings();
  settings.FolderContentLevel = 1;     // start of the files
  settings.FolderBufferSizeIndex = 0;  // 32 KiB blocks
  NoPrompt prompter;
  struct Case {
    const char* name;
    int level, blockIndex, diffs;
  } cases[] = {
      {"as made ahead", -1, -1, 0},
      {"whole files", 8, -1, 1},
      {"128 KiB blocks", -1, 2, 1},
  };
  for (const Case& c : cases) {
    ChangeAtFirstFile host;
    host.Level = c.level;
    host.BlockIndex = c.blockIndex;
    ReadRecorder reads("");
    ffSetIo(&reads);
    const RunResult r = RunOnce(t, settings, prompter, true, MaxPreScanEntries, {}, &host,
                                [&host](FolderCompareRun& run) { host.Run = &run; });
    ffSetIo(nullptr);
    EXPECT_EQ(r.Counters.FilesL, 2) << c.name;
    EXPECT_EQ(r.Counters.Diffs, c.diffs) << c.name;
    // The walk did compare the pair ahead.
    EXPECT_TRUE(reads.ReadByOther(t.Path("L/b/pair.txt"))) << c.name;
  }
}

}  // namespace
