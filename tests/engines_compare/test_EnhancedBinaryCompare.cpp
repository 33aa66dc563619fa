/*
 * Tests the enhanced binary compare, which lays two files out as rows of hex bytes and printable
 * characters, aligns them with a ByteDiff engine, and counts modified, added and deleted bytes. A
 * fixture gives each test its own temp folder and saves and restores the global Settings. It
 * writes byte strings to files and keeps the last result, so helpers can read rows by side and
 * index. Cases cover layout and padding, fillers opposite inserted bytes, line numbering, the
 * bytes-per-line range, status callbacks, unreadable or too large files, an injected read error,
 * and an abort during the diff.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/ByteDiff.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "foundation/files/LastError.h"
#include "foundation/settings/Settings.h"
#include "platform/SystemIo.h"

namespace fs = std::filesystem;

namespace {

// A filler cell stands where a side has no byte. A missing byte shows as two fillers and a blank
// in the hex part, and as one filler in the character part.
const std::string F = EbcFillerUtf8;  // one filler cell

class EnhancedBinaryCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, so test processes running in parallel do not share
    // files.
    dir_ = fs::temp_directory_path() / ("tarvik_comparebin_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Settings is global. The copy is put back in TearDown so the per-test changes do not carry
    // into other tests.
    saved_ = Settings;
    Settings.BinaryBytesPerLine = 16;
    Settings.BinaryHexOffsets = true;
  }
  void TearDown() override {
    Settings = saved_;
    fs::remove_all(dir_);
  }

  ByteDiff engine_;
  CompareStatusCallbacks status_;
  CompareCancel cancel_;
  // Set by every ComparePaths call. The helpers below read rows and stats from it.
  EnhancedBinaryResult last_;  // of the last compare
  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  int Compare(const std::string& a, const std::string& b) {
    // Both files are rewritten under fixed names, so each call replaces the previous pair.
    return ComparePaths(Write("a.bin", a), Write("b.bin", b));
  }
  // Compares the files at the paths, as their owner runs it: the cancel flag
  // cleared first.
  int ComparePaths(const std::string& pathA, const std::string& pathB) {
    cancel_.Clear();
    // The options are taken from Settings at call time, so a test changes Settings before it
    // compares.
    last_ = EnhancedBinaryCompare(engine_, pathA, pathB, EnhancedBinaryOptionsOf(Settings), status_,
                                  cancel_);
    // DiffLines is the number of differing lines, or -1 when a side cannot be read, as the error
    // tests expect.
    return last_.DiffLines;
  }
  // What a row shows on one side (1 left, 2 right).
  struct SideLine {
    std::string Text;
    std::int32_t Number;
    int Differs;
  };
  // side is 1-based and maps to index side - 1. Differs belongs to the row, so both sides report
  // the same value. at() throws for a row past the end.
  SideLine Line(int side, int row) const {
    const EnhancedBinaryRow& r = last_.Rows.at(static_cast<std::size_t>(row));
    return {r.Text[side - 1], r.Number[side - 1], r.Differs ? 1 : 0};
  }
  int Rows() const { return static_cast<int>(last_.Rows.size()); }
  std::string Stats() const { return last_.Stats.Text(); }

  fs::path dir_;
  ProgramSettings saved_;
};

std::string Seq(int n, int start = 0) {
  std::string s;
  // Letters A to Z from start on, wrapping after Z.
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + (start + i) % 26));
  return s;
}

std::string Random(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  // Seeded, so the same seed gives the same bytes.
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// The hex part of a line of plain letters, e.g. "41 42 " for "AB".
std::string Hex(const std::string& bytes) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    // High nibble, then low nibble, in capitals, each byte followed by a blank: 'A' gives "41 ".
    out += d[b >> 4];
    out += d[b & 15];
    out += ' ';
  }
  return out;
}

}  // namespace

TEST_F(EnhancedBinaryCompareTest, IdenticalFilesGiveFullAndPaddedLines) {
  const std::string data = Seq(40);
  EXPECT_EQ(Compare(data, data), 0);
  EXPECT_EQ(ffLastError, 0);
  // Forty bytes at 16 per line give rows of 16, 16 and 8 bytes.
  ASSERT_EQ(Rows(), 3);
  for (int side = 1; side <= 2; ++side) {
    // A full line is 16 * 3 hex characters plus 16 characters, 64 in all. LineLength is one less,
    // 63.
    EXPECT_EQ(last_.LineLength, 63);
    EXPECT_EQ(Line(side, 0).Text, Hex(data.substr(0, 16)) + data.substr(0, 16));
    // The short last line is padded to full width: its 8 missing bytes become 24 blanks in the hex
    // part and 8 blanks after the characters.
    EXPECT_EQ(Line(side, 2).Text,
              Hex(data.substr(32)) + std::string(24, ' ') + data.substr(32) + std::string(8, ' '));
    for (int row = 0; row < 3; ++row) {
      // With hex offsets on, Number is the byte offset of the row's first byte: 0, 16, 32.
      EXPECT_EQ(Line(side, row).Number, row * 16);
      EXPECT_EQ(Line(side, row).Differs, 0);
    }
  }
  EXPECT_EQ(Stats(), "Mod=0 Add=0 Del=0");

  Settings.BinaryHexOffsets = false;
  Compare(data, data);
  // With hex offsets off, Number is the 1-based line number instead.
  EXPECT_EQ(Line(1, 2).Number, 3);
  EXPECT_EQ(Line(2, 0).Number, 1);
}

TEST_F(EnhancedBinaryCompareTest, InsertedByteStandsOppositeFillers) {
  const std::string left = Seq(32);
  const std::string right = "#" + left;
  EXPECT_EQ(Compare(left, right), 1);
  ASSERT_EQ(Rows(), 3);
  // The left row starts with a filler opposite the '#', so it holds only the first 15 letters.
  EXPECT_EQ(Line(1, 0).Text, F + F + " " + Hex(left.substr(0, 15)) + F + left.substr(0, 15));
  EXPECT_EQ(Line(2, 0).Text, Hex(right.substr(0, 16)) + right.substr(0, 16));
  EXPECT_EQ(Line(1, 0).Differs, 1);
  EXPECT_EQ(Line(2, 0).Differs, 1);
  EXPECT_EQ(Line(1, 1).Differs, 0);
  // The following lines start one byte apart in the two files.
  EXPECT_EQ(Line(1, 1).Number, 15);
  EXPECT_EQ(Line(2, 1).Number, 16);
  EXPECT_EQ(Line(1, 2).Number, 31);
  EXPECT_EQ(Line(2, 2).Number, 32);
  EXPECT_EQ(Stats(), "Mod=0 Add=1 Del=0");
  // SwapSides turns the added byte into a deleted one, as if the files had been given the other
  // way round.
  last_.Stats.SwapSides();
  EXPECT_EQ(Stats(), "Mod=0 Add=0 Del=1");
}

TEST_F(EnhancedBinaryCompareTest, LineWithoutBytesOfASideIsNumberedMinusOne) {
  const std::string left = Seq(16);
  const std::string right = std::string(16, '#') + left;
  EXPECT_EQ(Compare(left, right), 1);
  ASSERT_EQ(Rows(), 2);
  // Sixteen inserted bytes fill a whole row, so the left side has no byte in it, shows only
  // fillers, and is numbered -1.
  EXPECT_EQ(Line(1, 0).Number, -1);
  EXPECT_EQ(Line(1, 0).Text, [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += F + F + " ";
    for (int i = 0; i < 16; ++i) s += F;
    return s;
  }());
  EXPECT_EQ(Line(2, 0).Number, 0);
  EXPECT_EQ(Line(1, 1).Number, 0);
  EXPECT_EQ(Line(2, 1).Number, 16);
}

TEST_F(EnhancedBinaryCompareTest, PrintableCharactersAndBytesPerLine) {
  const std::string bytes("\x1F\x20\x7E\x7F\x00\xFF", 6);
  Settings.BinaryBytesPerLine = 6;
  Compare(bytes, bytes);
  // Only 0x20 to 0x7E print as themselves; 0x1F, 0x7F, 0x00 and 0xFF show as '.'.
  EXPECT_EQ(Line(1, 0).Text, "1F 20 7E 7F 00 FF . ~...");

  struct Case {
    int setting;
    int used;
  } cases[] = {{1, 1}, {48, 48}, {64, 64}, {0, 1}, {-7, 1}, {65, 64}, {1000, 64}};
  const std::string data = Seq(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Settings.BinaryBytesPerLine = c.setting;
    EXPECT_EQ(Compare(data, data), 0);
    // Rows round up: 100 bytes at 48 per line make 3 rows.
    EXPECT_EQ(Rows(), (100 + c.used - 1) / c.used);
    EXPECT_EQ(last_.LineLength, 4 * c.used - 1);
    // Each byte takes 3 hex characters and 1 character, so the text is 4 * used long, one more
    // than LineLength.
    EXPECT_EQ(Line(2, 0).Text.size(), static_cast<std::size_t>(4 * c.used));
    EXPECT_EQ(Line(2, 0).Text.substr(0, 3), "41 ");
  }

  // One byte per line: a modified byte and a deleted one.
  Settings.BinaryBytesPerLine = 1;
  // A stays equal, B against X is modified, C is deleted, and D stays equal: two differing lines
  // in four rows.
  EXPECT_EQ(Compare("ABCD", "AXD"), 2);
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Line(1, 1).Text, "42 B");
  EXPECT_EQ(Line(2, 1).Text, "58 X");
  EXPECT_EQ(Line(2, 2).Text, F + F + " " + F);
  EXPECT_EQ(Line(2, 2).Number, -1);
  // Number is still the byte offset: D is at offset 2 in the right file.
  EXPECT_EQ(Line(2, 3).Number, 2);
  EXPECT_EQ(Stats(), "Mod=1 Add=0 Del=1");
}

TEST_F(EnhancedBinaryCompareTest, StatusAndProgress) {
  std::vector<std::string> texts;
  std::int64_t total = -1;
  status_.ShowStatus = [&](const std::string& t) { texts.push_back(t); };
  status_.StartProgress = [&](std::int64_t t) { total = t; };
  Compare(Seq(100), Seq(60));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Executing Enhanced Binary Compare, please wait ...");
  // The progress total the compare starts with for a 100-byte and a 60-byte file.
  EXPECT_EQ(total, 110);
}

TEST_F(EnhancedBinaryCompareTest, UnreadableSideIsAnErrorNotEquality) {
  const std::string good = Write("good.bin", Seq(40));
  struct Case {
    const char* what;
    std::string left, right;
    int code, sideErrL, sideErrR;
  } cases[] = {
      {"right missing", good, (dir_ / "none.bin").string(), 2, 0, 2},
      {"left folder missing", (dir_ / "no/x.bin").string(), good, 3, 3, 0},
      {"left is a folder", dir_.string(), good, 5, 5, 0},
      {"path through a file", good + "/x", good, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each unreadable case returns -1 rather than 0, so a missing file never reads as equal. It
    // also sets ffLastError and the failing side's SideError to the case's code, and leaves the
    // other side at 0.
    EXPECT_EQ(ComparePaths(c.left, c.right), -1);
    EXPECT_EQ(ffLastError, c.code);
    EXPECT_EQ(last_.SideError(1), c.sideErrL);
    EXPECT_EQ(last_.SideError(2), c.sideErrR);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Stats(), "Mod=0 Add=0 Del=0");
  }
}

namespace {
// Delivers the first half of a read, then fails with EIO.
class FailingIo : public ISystemIo {
 public:
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    // The first call goes to the real system I/O, so some bytes arrive. Every later call fails
    // with EIO.
    if (++calls_ == 1) return ffSystemIo().PRead(fd, buf, count / 2 > 0 ? 4 : count, offset);
    errno = EIO;
    return -1;
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ffSystemIo().Write(fd, buf, count);
  }
  int calls_ = 0;
};
}  // namespace

TEST_F(EnhancedBinaryCompareTest, ReadErrorInTheMiddleIsAnError) {
  const std::string a = Write("a.bin", Seq(40));
  FailingIo io;
  // ffSetIo swaps the I/O layer the compare reads through. The nullptr call below restores the
  // default before any check runs.
  ffSetIo(&io);
  const int r = ComparePaths(a, a);
  ffSetIo(nullptr);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(ffLastError, 23);
  EXPECT_EQ(last_.SideError(1), 23);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(EnhancedBinaryCompareTest, SizeLimitIsTheBytesRead) {
  // The setting is taken in units of 1024 bytes: 256 gives 262144 and 100 gives 102400. 262 is
  // held at 262144.
  EXPECT_EQ(EbcSizeLimit(256), 262144);
  EXPECT_EQ(EbcSizeLimit(262), 262144);  // the metric setting's top must not pass the read limit
  EXPECT_EQ(EbcSizeLimit(100), 102400);
  EXPECT_EQ(EbcSizeLimit(0), 0);

  const std::string full = Random(EbcMaxBytes, 7);
  std::string changedAtEnd = full;
  changedAtEnd.back() ^= 1;
  Settings.BinaryBytesPerLine = 64;
  // A file of exactly EbcMaxBytes is read to its last byte, so the flipped bit there is found.
  EXPECT_EQ(Compare(full, changedAtEnd), 1);  // the last byte is read and compared
  EXPECT_EQ(Rows(), EbcMaxBytes / 64);

  // One byte more would go unread: the file is refused instead.
  EXPECT_EQ(Compare(full + "x", full + "y"), -1);
  EXPECT_EQ(ffLastError, EbcFileTooLarge);
  EXPECT_EQ(last_.SideError(1), EbcFileTooLarge);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(EnhancedBinaryCompareTest, AbortKeepsTheLinesSoFarThenTheAbortLine) {
  // A common start with one change (early records), then long random tails
  // that keep the engine busy long enough to be stopped.
  const std::string head = Seq(64);
  std::string headB = head;
  headB[20] = '#';
  const std::string a = head + Random(8000, 1);
  const std::string b = headB + Random(8000, 2);
  for (bool tooMany : {false, true}) {
    SCOPED_TRACE(tooMany);
    // A zero interval makes the engine poll at every check, so OnPoll gets to run during the diff.
    engine_.PollInterval = std::chrono::milliseconds(0);
    bool fired = false;
    engine_.OnPoll = [&] {
      // Fires only once, after more than 32 results, so some rows exist before the abort.
      if (!fired && engine_.ResultCount() > 32) {
        fired = true;
        SetCompareAbort(engine_, cancel_, tooMany);
      }
    };
    const int diffs = Compare(a, b);
    ASSERT_TRUE(fired);
    ASSERT_GE(Rows(), 3);
    EXPECT_GE(diffs, 1);
    EXPECT_EQ(Line(1, 0).Text, Hex(head.substr(0, 16)) + head.substr(0, 16));
    EXPECT_EQ(Line(1, 1).Differs, 1);
    // Row 1 covers offsets 16 to 31. Offset 20 is its fifth byte, whose hex starts at character
    // 12.
    EXPECT_EQ(Line(2, 1).Text.substr(12, 3), "23 ");  // the '#' at offset 20
    const std::string last =
        tooMany ? "==> Aborted: Too many differences <==" : "==> Aborted by User <==";
    for (int side = 1; side <= 2; ++side) {
      EXPECT_EQ(Line(side, Rows() - 1).Text, last);
      EXPECT_EQ(Line(side, Rows() - 1).Number, 0);
      EXPECT_EQ(last_.Rows.back().Kind, BinaryRowKind::AbortNotice);
    }
    // 8064 bytes at 16 per line would make 504 rows, so fewer rows show that the compare stopped
    // early.
    EXPECT_LT(Rows(), 8064 / 16);  // not the whole file
  }
}
