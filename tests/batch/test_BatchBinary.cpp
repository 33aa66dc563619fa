// The batch mode's streamed compare of binary pairs against the compare on
// the view data: within the view's limits the verdict and the "/ld" listing
// must be the same, byte for byte; past them the verdict comes from the bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "batch/BatchMode.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace fs = std::filesystem;

namespace {

std::string RandomBytes(std::mt19937& rng, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Settings a case runs under; the byte-wise compare is off, so every pair
// takes the line-wise one.
struct BinSettings {
  int BytesPerLine = 16;
  bool Offsets = true;
  int ShiftLines = 20;
  int MatchChars = 32;
};

class BatchBinaryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitViewData(); }
  void SetUp() override {
    Settings = ProgramSettings{};
    dir_ = fs::temp_directory_path() / ("tarvik_batchbin_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }

  static void Apply(const BinSettings& s) {
    Settings = ProgramSettings{};
    Settings.EnhancedBinaryMaxSize = 0;
    Settings.BinaryBytesPerLine = s.BytesPerLine;
    Settings.BinaryHexOffsets = s.Offsets;
    Settings.BinaryShiftLines = s.ShiftLines;
    Settings.BinaryMatchChars = s.MatchChars;
  }

  // The exit code and the output of "/f a b /ld", streamed or on the view data.
  static std::string Run(const std::string& a, const std::string& b, const BinSettings& s,
                         bool stream, int& code) {
    Apply(s);
    BatchParams params({"tarvik", "/f", a, b, "/ld"});
    testing::internal::CaptureStdout();
    code = BatchCompareFiles(params, true, stream);
    return testing::internal::GetCapturedStdout();
  }

  // Both ways must agree; returns the view's output.
  std::string ExpectSame(const std::string& left, const std::string& right, const BinSettings& s,
                         const std::string& name) {
    const std::string a = Write("a.bin", left), b = Write("b.bin", right);
    int viewCode = -1, streamCode = -1;
    const std::string viewOut = Run(a, b, s, false, viewCode);
    const std::string streamOut = Run(a, b, s, true, streamCode);
    EXPECT_EQ(streamCode, viewCode) << name;
    EXPECT_EQ(streamOut, viewOut) << name;
    return viewOut;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(BatchBinaryTest, StreamedListingEqualsTheViewsOnPairsWithinTheLimits) {
  std::mt19937 rng(17);
  const std::string base = std::string(1, '\0') + RandomBytes(rng, 4000);
  const std::string row = RandomBytes(rng, 16);
  auto with = [&](std::size_t at, std::size_t drop, const std::string& put) {
    return base.substr(0, at) + put + base.substr(at + drop);
  };
  std::string oneByte = base;
  oneByte[1234] = static_cast<char>(oneByte[1234] ^ 0x21);
  std::string lastByte = base;
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  // Runs of one repeated line make the searches find short and long runs.
  std::string repeated;
  for (int i = 0; i < 60; ++i) repeated += i % 7 == 3 ? RandomBytes(rng, 16) : row;
  repeated[0] = '\0';

  // Left line a is found two rows down on the right with a run of ten lines
  // (640 characters), right line c two rows down on the left with six: the
  // two directions tie, and which one wins depends on the window they were
  // found with.
  std::string tieLeft = base.substr(0, 160), tieRight = tieLeft;
  {
    std::string r[6];
    for (std::string& x : r) x = RandomBytes(rng, 16);
    const std::string &a = r[0], &b = r[1], &c = r[2], &d = r[3], &e = r[4], &f = r[5];
    tieLeft += a + b + c + d + a + b + c + d + e + f + base.substr(160, 320);
    tieRight += c + d + a + b + c + d + a + b + c + d + e + f + base.substr(160, 320);
  }

  struct Case {
    const char* Name;
    std::string Left, Right;
    int Code;  // of the view's compare, so that each case shows what it covers
  } cases[] = {
      {"equal", base, base, kBatchEqual},
      {"one byte differs", base, oneByte, kBatchNotEqual},
      {"the last byte differs", base, lastByte, kBatchNotEqual},
      {"right longer by part of a line", base, base + "tail", kBatchNotEqual},
      {"left longer by many lines", base + RandomBytes(rng, 900), base, kBatchNotEqual},
      {"left ends inside the right's last line", base.substr(0, 3990), base, kBatchNotEqual},
      {"empty left side", "", base, kBatchNotEqual},
      {"three lines inserted at the start", base, RandomBytes(rng, 48) + base, kBatchNotEqual},
      {"lines inserted in the middle", base, with(1600, 0, RandomBytes(rng, 80)), kBatchNotEqual},
      {"lines deleted in the middle", base, with(800, 64, ""), kBatchNotEqual},
      {"more lines inserted than the search looks ahead", base,
       with(1600, 0, RandomBytes(rng, 16 * 30)), kBatchNotEqual},
      {"five bytes inserted: nothing lines up again", base, with(2000, 0, "12345"), kBatchNotEqual},
      {"repeated lines, one inserted", repeated,
       repeated.substr(0, 320) + row + repeated.substr(320), kBatchNotEqual},
      {"repeated lines, some changed", repeated,
       repeated.substr(0, 100) + "xy" + repeated.substr(102, 500) + "q" + repeated.substr(603),
       kBatchNotEqual},
      {"the two directions tie", tieLeft, tieRight, kBatchNotEqual},
  };
  const BinSettings settings[] = {
      {},
      {16, false, 20, 32},  // numbered lines instead of offsets
      {7, true, 10, 10},    // short lines, a short search
      {16, true, 20, 500},  // only the first window counts
  };
  for (const Case& c : cases) {
    for (const BinSettings& s : settings) {
      const std::string name = std::string(c.Name) + " / " + std::to_string(s.BytesPerLine) +
                               " bytes, offsets " + std::to_string(s.Offsets) + ", shift " +
                               std::to_string(s.ShiftLines) + ", match " +
                               std::to_string(s.MatchChars);
      const std::string out = ExpectSame(c.Left, c.Right, s, name);
      const bool equal = out.rfind("Files are equal", 0) == 0;
      EXPECT_EQ(equal, c.Code == kBatchEqual) << name << "\n" << out;
    }
  }
}

// Pairs built from a few repeated lines with lines inserted, deleted and
// changed all over: the resynchronisation takes every turn it has.
TEST_F(BatchBinaryTest, StreamedListingEqualsTheViewsOnRandomEdits) {
  std::mt19937 rng(20261213);
  const BinSettings s;
  std::vector<std::string> alphabet;
  for (int i = 0; i < 3; ++i) alphabet.push_back(RandomBytes(rng, 16));
  int listed = 0;
  for (int round = 0; round < 80; ++round) {
    std::vector<std::string> rows;
    const int count = 20 + static_cast<int>(rng() % 120);
    for (int i = 0; i < count; ++i)
      rows.push_back(rng() % 3 == 0 ? RandomBytes(rng, 16) : alphabet[rng() % alphabet.size()]);
    std::string left, right;
    for (const std::string& r : rows) left += r;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      switch (rng() % 12) {
        case 0:  // lines only the right has
          for (int k = static_cast<int>(rng() % 25); k > 0; --k)
            right += rng() % 2 ? alphabet[rng() % alphabet.size()] : RandomBytes(rng, 16);
          right += rows[i];
          break;
        case 1:  // a line only the left has
          break;
        case 2: {
          std::string changed = rows[i];
          changed[rng() % 16] = static_cast<char>(rng());
          right += changed;
          break;
        }
        default:
          right += rows[i];
      }
    }
    if (round % 4 == 1) right += RandomBytes(rng, rng() % 16);
    if (round % 4 == 2) left.resize(left.size() - rng() % 16);
    const std::string out = ExpectSame(left, right, s, "round " + std::to_string(round));
    listed += out.find("\n1: ") != std::string::npos;
    if (HasFailure()) break;
  }
  EXPECT_GT(listed, 60);  // the rounds must reach the listing, not only "equal"
}

// A listing too long to keep from the first pass is read from the files again.
TEST_F(BatchBinaryTest, ALongListingIsTheSameAsAShortOne) {
  std::mt19937 rng(5);
  const std::string left = RandomBytes(rng, std::size_t{3} << 20);
  std::string right = left;
  for (std::size_t i = 7; i < right.size(); i += 16) right[i] = static_cast<char>(right[i] ^ 0x55);
  const std::string out = ExpectSame(left, right, BinSettings{}, "every line differs");
  EXPECT_NE(out.find("Files are NOT equal: 196608 different lines!"), std::string::npos);
}

namespace {

// Reads fail from a given offset on, in any file.
class FailingFrom final : public ISystemIo {
 public:
  explicit FailingFrom(off_t from) : From_(from) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (offset + static_cast<off_t>(count) > From_) {
      errno = EIO;
      return -1;
    }
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ffSystemIo().Write(fd, buf, count);
  }

 private:
  off_t From_;
};

}  // namespace

// A side that cannot be read to its end gets no verdict, whatever was read.
TEST_F(BatchBinaryTest, AReadErrorInTheMiddleIsNotAVerdict) {
  std::mt19937 rng(9);
  const std::string left = RandomBytes(rng, 100000);
  const std::string a = Write("a.bin", left);
  const std::string b = Write("b.bin", left + RandomBytes(rng, 2000000));
  FailingFrom io(1 << 20);
  ffSetIo(&io);
  BatchParams params({"tarvik", "/f", a, b});
  testing::internal::CaptureStderr();
  const int code = BatchCompareFiles(params);
  const std::string out = testing::internal::GetCapturedStderr();
  ffSetIo(nullptr);
  EXPECT_EQ(code, kBatchRightFailed);
  EXPECT_EQ(out, "ERROR: " + b + " could not be read completely (error " +
                     std::to_string(MapErrno(EIO)) + ")!\n");
}

// The byte-wise compare takes a pair within its limit (a right file of exactly
// the limit is already too large, a left one is not); past it the line-wise
// compare runs. One byte put in front tells them apart: the byte-wise compare
// aligns the rest, the line-wise one finds every row shifted. The other
// side stays just below the limit, where both sides are taken.
TEST_F(BatchBinaryTest, TheByteWiseCompareTakesPairsUpToItsLimitOnEachSide) {
  std::mt19937 rng(5);
  const std::int64_t limit = 1024;
  const std::string base = std::string(1, '\0') + RandomBytes(rng, limit + 8);
  struct Case {
    std::int64_t left, right;
    bool byteWise;
  } cases[] = {
      {limit - 1, limit - 1, true}, {limit, limit - 1, true},      {limit + 1, limit - 1, false},
      {limit - 1, limit, false},    {limit - 1, limit + 1, false},
  };
  for (const Case& c : cases) {
    const std::string a = Write("a.bin", base.substr(0, static_cast<std::size_t>(c.left)));
    const std::string b = Write(
        "b.bin", std::string(1, '\1') + base.substr(0, static_cast<std::size_t>(c.right) - 1));
    Settings = ProgramSettings{};
    Settings.EnhancedBinaryMaxSize = 1;  // KiB
    ASSERT_EQ(EbcSizeLimit(Settings.EnhancedBinaryMaxSize), limit);
    BatchParams params({"tarvik", "/f", a, b});
    testing::internal::CaptureStdout();
    const int code = BatchCompareFiles(params);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, kBatchNotEqual) << out;
    const std::string lead = "Files are NOT equal: ";
    ASSERT_EQ(out.rfind(lead, 0), 0u) << out;
    const int lines = std::stoi(out.substr(lead.size()));
    const int fewest = static_cast<int>(std::min(c.left, c.right) / 16) - 2;
    if (c.byteWise)
      EXPECT_LT(lines, 5) << c.left << " / " << c.right << ": " << out;
    else
      EXPECT_GE(lines, fewest) << c.left << " / " << c.right << ": " << out;
  }
}
