#include <gtest/gtest.h>

#include <map>
#include <set>

#include "FaultIo.h"
#include "FcTempTree.h"
#include "foldercompare/ContentCompare.h"
#include "foldercompare/DirWalk.h"

namespace {

// Files in memory; records every read and fails where it is told to.
class FakeReader : public IBlockReader {
 public:
  std::map<std::string, std::string> Files;
  std::map<std::string, int> OpenErrors;         // path -> error
  std::set<std::pair<std::string, long>> BadAt;  // (path, offset) that fail
  std::vector<std::pair<int, long>> Reads;       // (side handle, offset)
  std::vector<int> Counts;                       // bytes asked for, per read
  int Opens = 0;

  int Open(const std::string& path, bool, bool, int& err) override {
    ++Opens;
    auto e = OpenErrors.find(path);
    if (e != OpenErrors.end()) {
      err = e->second;
      return -1;
    }
    Handles_.push_back(path);
    return static_cast<int>(Handles_.size()) - 1;
  }
  bool Read(int h, std::int64_t offset, char* buf, int count, int& got, int& err) override {
    const std::string& path = Handles_[h];
    Reads.push_back({h, static_cast<long>(offset)});
    Counts.push_back(count);
    if (BadAt.count({path, static_cast<long>(offset)})) {
      err = 23;
      return false;
    }
    const std::string& data = Files[path];
    got = offset >= static_cast<std::int64_t>(data.size())
              ? 0
              : static_cast<int>(std::min<std::int64_t>(count, data.size() - offset));
    std::copy_n(data.data() + offset, got, buf);
    return true;
  }
  void Close(int) override {}
  // Offsets read on the left side (handle 0).
  std::vector<long> LeftOffsets() const {
    std::vector<long> out;
    for (auto& r : Reads)
      if (r.first == 0) out.push_back(r.second);
    return out;
  }

 private:
  std::vector<std::string> Handles_;
};

class FakeHost : public IContentHost {
 public:
  int BlockSize = 32768;
  bool Running = true;
  int SkipAfterReads = -1;                    // SkipRequested true once this many bytes events came
  int Retries = 0;                            // how many retries to grant
  std::vector<std::pair<int, int>> Failures;  // (code, op) asked about
  std::int64_t Bytes = 0;
  int ByteEvents = 0;
  std::int64_t FileTotal = -1;

  bool Comparing() override { return Running; }
  void WaitWhilePaused() override {}
  int CurrentBlockSize() override { return BlockSize; }
  bool SkipRequested() override { return SkipAfterReads >= 0 && ByteEvents >= SkipAfterReads; }
  void BytesRead(std::int64_t b) override {
    Bytes += b;
    ++ByteEvents;
  }
  void StartFileProgress(std::int64_t total) override { FileTotal = total; }
  void StepFileProgress(std::int64_t) override {}
  void PairProgress(std::int64_t) override {}
  void ResetReadRetries() override {}
  bool RetryFileError(int code, FileOperation op, const std::string&) override {
    Failures.push_back({code, op});
    if (Retries > 0) {
      --Retries;
      return true;
    }
    return false;
  }
};

constexpr int kB = 32768;

ContentRequest Req(const std::string& l, const std::string& r, std::int64_t size, int level,
                   bool noCache) {
  ContentRequest q;
  q.LeftPath = l;
  q.RightPath = r;
  q.Size = size;
  q.Level = level;
  q.NoCache = noCache;
  return q;
}

std::string Blocks(int n, char fill = 'x', int extra = 0) {
  return std::string(static_cast<std::size_t>(n) * kB + extra, fill);
}

TEST(ContentLevels, TablesAndBlockCounts) {
  EXPECT_EQ(BlockCount(0, kB), 0);
  EXPECT_EQ(BlockCount(1, kB), 1);
  EXPECT_EQ(BlockCount(kB, kB), 1);
  EXPECT_EQ(BlockCount(kB + 1, kB), 2);
  EXPECT_EQ(BlockCount(std::int64_t{1} << 40, kB), std::int64_t{1} << 25);
  EXPECT_EQ(BlockSizeAt(0), 32768);
  EXPECT_EQ(BlockSizeAt(7), 4194304);
  EXPECT_EQ(BlockSizeAt(99), 4194304);
  EXPECT_EQ(BlockSizeLabel(0), "32KB");
  EXPECT_EQ(BlockSizeLabel(7), "4MB");
  EXPECT_EQ(ContentLevelName(0), "No content compare");
  EXPECT_EQ(ContentLevelName(3), "SMEOF");
  EXPECT_EQ(ContentLevelName(6), "25% of file content");
  EXPECT_EQ(ContentLevelName(8), "Complete file content");
  EXPECT_EQ(ContentLevelName(9), "unknown!");
  EXPECT_EQ(ContentLevelName(-1), "unknown!");
  // state -> level named in the log
  EXPECT_EQ(LoggedContentLevel(csWholeFile, 3), 8);
  EXPECT_EQ(LoggedContentLevel(csNotCompared, 5), 0);
  EXPECT_EQ(LoggedContentLevel(csSizesOnly, 5), 0);
  EXPECT_EQ(LoggedContentLevel(csLastOfSMEOF, 3), 3);
  EXPECT_EQ(LoggedContentLevel(csLastOfSEOF, 2), 2);
  EXPECT_EQ(LoggedContentLevel(csSOF, 1), 1);
  EXPECT_EQ(LoggedContentLevel(10, 5), 5);
  EXPECT_EQ(OpenFailureStatus(2), 2);
  EXPECT_EQ(OpenFailureStatus(3), 3);
  EXPECT_EQ(OpenFailureStatus(5), 5);
  EXPECT_EQ(OpenFailureStatus(32), 5);
}

// The blocks each level reads, by file size in blocks.
TEST(ContentCompare, BlockScheduleByLevel) {
  struct Case {
    int level;
    int blocks;
    int extra;  // bytes beyond the full blocks
    std::vector<long> offsets;
    int finalState;
  } cases[] = {
      {1, 5, 0, {0}, csSOF},
      {2, 3, 0, {0, kB, 2 * kB}, csWholeFile},  // up to 3 blocks: whole
      {2, 2, 7, {0, kB, 2 * kB}, csWholeFile},  // 3 blocks, the last short
      {2, 4, 0, {0, 3 * kB}, csLastOfSEOF},
      {3, 3, 0, {0, kB, 2 * kB}, csWholeFile},
      {3, 4, 0, {0, 2 * kB, 3 * kB}, csLastOfSMEOF},
      {3, 9, 1, {0, 5 * kB, 9 * kB}, csLastOfSMEOF},  // 10 blocks: middle is 5
      {4, 99, 0, {0}, 100},                           // 1% of fewer than 100 blocks
      {4, 250, 0, {0, 100L * kB, 200L * kB}, 100},
      {5, 25, 0, {0, 10L * kB, 20L * kB}, 10},
      {6, 8, 0, {0, 4L * kB}, 4},
      {7, 5, 0, {0, 2L * kB, 4L * kB}, 2},
      {8, 2, 5, {0, kB, 2 * kB}, csWholeFile},
      {0, 2, 0, {0, kB}, csWholeFile},
  };
  for (const Case& c : cases) {
    FakeReader reader;
    FakeHost host;
    reader.Files["L"] = reader.Files["R"] = Blocks(c.blocks, 'q', c.extra);
    ContentCompare cmp(host, reader);
    ContentResult r =
        cmp.Run(Req("L", "R", static_cast<std::int64_t>(reader.Files["L"].size()), c.level, false));
    EXPECT_EQ(r.Outcome, ContentOutcome::Equal) << "level " << c.level;
    EXPECT_EQ(reader.LeftOffsets(), c.offsets) << "level " << c.level << " blocks " << c.blocks;
    EXPECT_EQ(r.State, c.finalState) << "level " << c.level;
    EXPECT_EQ(r.BlockPairs, static_cast<std::int64_t>(c.offsets.size()));
    EXPECT_EQ(host.Bytes, r.BytesRead);
  }
}

TEST(ContentCompare, EmptyPairReadsNothingAndIsEqual) {
  FakeReader reader;
  FakeHost host;
  reader.Files["L"] = reader.Files["R"] = "";
  ContentCompare cmp(host, reader);
  ContentResult r = cmp.Run(Req("L", "R", 0, 8, false));
  EXPECT_EQ(r.Outcome, ContentOutcome::Equal);
  EXPECT_TRUE(reader.Reads.empty());
  EXPECT_EQ(r.BlockPairs, 0);
  EXPECT_EQ(LoggedContentLevel(r.State, 8), 8);
  // At SOF the empty pair keeps its level in the log.
  ContentResult sof = cmp.Run(Req("L", "R", 0, 1, false));
  EXPECT_EQ(LoggedContentLevel(sof.State, 1), 1);
}

TEST(ContentCompare, StopsAtTheFirstDifferingBlock) {
  FakeReader reader;
  FakeHost host;
  std::string a = Blocks(6), b = a;
  b[2 * kB + 17] = 'y';
  reader.Files["L"] = a;
  reader.Files["R"] = b;
  ContentCompare cmp(host, reader);
  ContentResult r = cmp.Run(Req("L", "R", static_cast<std::int64_t>(a.size()), 8, false));
  EXPECT_EQ(r.Outcome, ContentOutcome::Differ);
  EXPECT_EQ(reader.LeftOffsets(), (std::vector<long>{0, kB, 2 * kB}));
  EXPECT_EQ(r.BlockPairs, 3);
  EXPECT_EQ(r.BytesRead, 6 * kB);
  // A difference in the very last byte of a short last block is found.
  b = a + "1";
  a += "2";
  reader.Files["L"] = a;
  reader.Files["R"] = b;
  reader.Reads.clear();
  r = cmp.Run(Req("L", "R", static_cast<std::int64_t>(a.size()), 8, false));
  EXPECT_EQ(r.Outcome, ContentOutcome::Differ);
  EXPECT_EQ(r.BlockPairs, 7);
}

TEST(ContentCompare, OpenAndReadFailures) {
  // Left open fails: retried while the host grants it, then given up.
  {
    FakeReader reader;
    FakeHost host;
    host.Retries = 2;
    reader.OpenErrors["L"] = 5;
    ContentCompare cmp(host, reader);
    ContentResult r = cmp.Run(Req("L", "R", 10, 8, false));
    EXPECT_EQ(r.Outcome, ContentOutcome::LeftOpenFailed);
    EXPECT_EQ(r.Error, 5);
    EXPECT_EQ(reader.Opens, 3);
    EXPECT_EQ(host.Failures.size(), 3u);
    EXPECT_EQ(host.Failures[0].second, ffoOpenRead);
  }
  // Right open fails once: never retried.
  {
    FakeReader reader;
    FakeHost host;
    host.Retries = 5;
    reader.Files["L"] = "0123456789";
    reader.OpenErrors["R"] = 32;
    ContentCompare cmp(host, reader);
    ContentResult r = cmp.Run(Req("L", "R", 10, 8, false));
    EXPECT_EQ(r.Outcome, ContentOutcome::RightOpenFailed);
    EXPECT_EQ(r.Error, 32);
    EXPECT_TRUE(host.Failures.empty());
  }
  // A read error on either side, in the middle of the file.
  for (const char* side : {"L", "R"}) {
    FakeReader reader;
    FakeHost host;
    reader.Files["L"] = reader.Files["R"] = Blocks(4);
    reader.BadAt.insert({side, 2L * kB});
    ContentCompare cmp(host, reader);
    ContentResult r = cmp.Run(Req("L", "R", 4 * kB, 8, false));
    EXPECT_EQ(r.Outcome, std::string(side) == "L" ? ContentOutcome::LeftReadFailed
                                                  : ContentOutcome::RightReadFailed);
    EXPECT_EQ(r.Error, 23);
    EXPECT_EQ(host.Failures.back().second, ffoRead);
    EXPECT_EQ(r.BlockPairs, 2);
  }
  // A read that fails once and is retried goes on to the end.
  {
    FakeReader reader;
    FakeHost host;
    host.Retries = 1;
    reader.Files["L"] = reader.Files["R"] = Blocks(3);
    reader.BadAt.insert({"L", kB});
    ContentCompare cmp(host, reader);
    // The fake fails every time at that offset: the retry fails as well.
    ContentResult r = cmp.Run(Req("L", "R", 3 * kB, 8, false));
    EXPECT_EQ(r.Outcome, ContentOutcome::LeftReadFailed);
    EXPECT_EQ(host.Failures.size(), 2u);
  }
}

TEST(ContentCompare, SkipAndCancelEndTheFileWithTheBlocksReadSoFar) {
  FakeReader reader;
  FakeHost host;
  reader.Files["L"] = reader.Files["R"] = Blocks(10);
  host.SkipAfterReads = 4;  // after two block pairs
  ContentCompare cmp(host, reader);
  ContentResult r = cmp.Run(Req("L", "R", 10 * kB, 8, false));
  EXPECT_EQ(r.Outcome, ContentOutcome::Equal);
  EXPECT_EQ(r.BlockPairs, 2);
  host.SkipAfterReads = -1;
  host.Running = false;
  reader.Reads.clear();
  r = cmp.Run(Req("L", "R", 10 * kB, 8, false));
  EXPECT_TRUE(reader.Reads.empty());
}

TEST(ContentCompare, BlockSizeChangeTakesEffectAtTheNextBlock) {
  FakeReader reader;
  FakeHost host;
  reader.Files["L"] = reader.Files["R"] = Blocks(4);
  struct Growing : FakeHost {
    int calls = 0;
    int CurrentBlockSize() override { return ++calls > 3 ? 2 * kB : kB; }
  } growing;
  ContentCompare cmp(growing, reader);
  ContentResult r = cmp.Run(Req("L", "R", 4 * kB, 8, false));
  EXPECT_EQ(r.Outcome, ContentOutcome::Equal);
  EXPECT_EQ(reader.LeftOffsets(), (std::vector<long>{0, kB, 3 * kB}));
}

// Reads end at the listed size: a file that fits one piece costs one read per
// side (asking for more costs a second read that only finds the end).
TEST(ContentCompare, ReadsEndAtTheListedSize) {
  struct Case {
    std::string left, right;
    ContentOutcome outcome;
    std::vector<int> counts;  // per read, left and right alternating
  } cases[] = {
      {"abc", "abc", ContentOutcome::Equal, {3, 3}},
      {"abc", "abd", ContentOutcome::Differ, {3, 3}},
      {"abc", "ab", ContentOutcome::Differ, {3, 3}},     // shrunk since it was listed
      {"abc", "abcdef", ContentOutcome::Equal, {3, 3}},  // grown: compared as listed
      {Blocks(1, 'x', 5), Blocks(1, 'x', 5), ContentOutcome::Equal, {kB, kB, 5, 5}},
  };
  for (const Case& c : cases) {
    FakeReader reader;
    reader.Files = {{"L", c.left}, {"R", c.right}};
    FakeHost host;
    ContentCompare cmp(host, reader);
    const auto size = static_cast<std::int64_t>(c.left.size());
    EXPECT_EQ(cmp.Run(Req("L", "R", size, 8, false)).Outcome, c.outcome) << c.right.size();
    EXPECT_EQ(reader.Counts, c.counts) << c.right.size();
  }
}

TEST(ContentCompare, SystemReaderReadsRealFiles) {
  FcTempTree t;
  std::string data(100000, 'a');
  data[99999] = 'b';
  std::string l = t.File("l.bin", data), r = t.File("r.bin", data);
  FakeHost host;
  ContentCompare cmp(host, SystemBlockReader());
  ContentResult res = cmp.Run(Req(l, r, 100000, 8, true));
  EXPECT_EQ(res.Outcome, ContentOutcome::Equal);
  EXPECT_EQ(res.BytesRead, 200000);
  data[99999] = 'c';
  t.File("r.bin", data);
  EXPECT_EQ(cmp.Run(Req(l, r, 100000, 8, false)).Outcome, ContentOutcome::Differ);
  // The same through folder handles and names.
  {
    FolderHandle dir;
    ContentRequest q = Req(l, r, 100000, 8, false);
    q.LeftDir = q.RightDir = dir.For(t.Root());
    q.LeftName = "l.bin";
    q.RightName = "r.bin";
    EXPECT_EQ(cmp.Run(q).Outcome, ContentOutcome::Differ);
    q.RightName = "none";
    res = cmp.Run(q);
    EXPECT_EQ(res.Outcome, ContentOutcome::RightOpenFailed);
    EXPECT_EQ(res.Error, 2);
  }
  // A missing file, or a missing folder on its path.
  res = cmp.Run(Req(t.Path("none"), r, 100000, 8, false));
  EXPECT_EQ(res.Outcome, ContentOutcome::LeftOpenFailed);
  EXPECT_EQ(res.Error, 2);
  res = cmp.Run(Req(t.Path("none/x"), r, 100000, 8, false));
  EXPECT_EQ(res.Error, 3);
  // A FIFO that took a file's place never makes the compare wait.
  ASSERT_EQ(::mkfifo(t.Path("fifo").c_str(), 0644), 0);
  res = cmp.Run(Req(l, t.Path("fifo"), 100000, 8, false));
  EXPECT_NE(res.Outcome, ContentOutcome::Equal);
}

// One file seems to end at Cut: it was cut short while the compare ran.
struct CutShort : ISystemIo {
  CutShort(std::string file, off_t cut) : File(std::move(file)), Cut(cut) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (faultio::OpenOn(fd, File)) {
      if (offset >= Cut) return 0;
      count = std::min<std::size_t>(count, static_cast<std::size_t>(Cut - offset));
    }
    return ISystemIo::PRead(fd, buf, count, offset);
  }
  std::string File;
  off_t Cut;
};

// Two files of one listed size with the same bytes, one of them giving fewer
// bytes than the other when read: never identical, at every level that reads
// the part that is missing.
TEST(ContentCompare, AFileGivingFewerBytesIsNeverIdentical) {
  FcTempTree t;
  const std::string data = Blocks(5, 'q', 100);
  const auto size = static_cast<std::int64_t>(data.size());
  const std::string l = t.File("l.bin", data), r = t.File("r.bin", data);
  struct Case {
    int level;
    const char* file;
    off_t cut;
  } cases[] = {
      {8, "/l.bin", 0},           {8, "/r.bin", 1000},     {8, "/l.bin", kB},
      {8, "/r.bin", 3 * kB},      {8, "/l.bin", size - 1}, {1, "/r.bin", 100},
      {2, "/r.bin", 5 * kB + 50}, {2, "/l.bin", kB - 1},   {5, "/l.bin", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " level " + std::to_string(c.level) + " cut at " +
                 std::to_string(c.cut));
    FakeHost host;
    ContentCompare cmp(host, SystemBlockReader());
    CutShort io(c.file, c.cut);
    faultio::Installed installed(io);
    EXPECT_EQ(cmp.Run(Req(l, r, size, c.level, false)).Outcome, ContentOutcome::Differ);
  }
}

}  // namespace
