// The streamed line-wise binary compare on its own: the rows it reports and
// the memory its readers hold, which must follow the look-ahead, not the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/StreamingBinaryCompare.h"

namespace fs = std::filesystem;

namespace {

// Records the row number of each row reported as different, and counts the rows where a side's
// line index is negative, meaning that side shows a filler. It returns true for every row.
class RecordingSink final : public IBinRowSink {
 public:
  bool DifferentRow(const BinDiffRow& row) override {
    Rows.push_back(row.Row);
    // Line[0] is the left side and Line[1] the right side.
    if (row.Line[0] < 0) ++LeftFillers;
    if (row.Line[1] < 0) ++RightFillers;
    return true;
  }
  std::vector<std::int64_t> Rows;
  int LeftFillers = 0, RightFillers = 0;
};

// Each process gets its own temporary folder, and TearDown removes it.
class StreamingBinaryCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_binstream_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

}  // namespace

// The left file is 8 MiB of random bytes. The right one flips one byte every 64 KiB starting at
// offset 5, which gives 128 changed lines, and gains one 16-byte line of 0x7F in the middle. The
// file is far larger than the readers are allowed to keep, so a reader that buffered whole files
// would fail the capacity checks.
TEST_F(StreamingBinaryCompareTest, MemoryFollowsTheLookAheadNotTheFiles) {
  std::mt19937_64 rng(3);
  std::string left(std::size_t{8} << 20, '\0');
  for (char& c : left) c = static_cast<char>(rng());
  std::string right = left;
  for (std::size_t at = 5; at < right.size(); at += 65536)
    right[at] = static_cast<char>(right[at] ^ 0x81);
  const std::size_t inserted = (std::size_t{4} << 20) + 32768;  // a line start
  right.insert(inserted, std::string(16, '\x7F'));

  const std::string a = Write("a.bin", left), b = Write("b.bin", right);
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  // Each reader gets its descriptor, the file length and 16 bytes per row; the descriptors are
  // closed only after the compare returns.
  HexRowReader readA(fa, static_cast<std::int64_t>(left.size()), 16);
  HexRowReader readB(fb, static_cast<std::int64_t>(right.size()), 16);
  RecordingSink sink;
  const BinStreamResult result = CompareBinaryStreams(readA, readB, BinStreamParams{}, sink);
  ::close(fa);
  ::close(fb);

  // Every changed line is one row; the inserted line faces one filler.
  EXPECT_EQ(sink.Rows.size(), left.size() / 65536 + 1);
  // The extra right line is faced by exactly one left filler, and that count also appears in
  // result.Fillers[0].
  EXPECT_EQ(sink.LeftFillers, 1);
  EXPECT_EQ(sink.RightFillers, 0);
  EXPECT_EQ(result.Fillers[0], 1);
  // The row count follows the longer right side: (8 MiB + 16) / 16 = 524289.
  EXPECT_EQ(result.Rows, static_cast<std::int64_t>(right.size() / 16));
  ASSERT_FALSE(sink.Rows.empty());
  EXPECT_EQ(sink.Rows.front(), 0);
  EXPECT_EQ(sink.Rows.back(), static_cast<std::int64_t>((left.size() - 65536 + 5) / 16 + 1));
  EXPECT_EQ(result.ReadError[0], 0);
  EXPECT_EQ(result.ReadError[1], 0);
  // Each reader's buffer stays within 1 MiB while reading 8 MiB files.
  EXPECT_LE(readA.Capacity(), std::size_t{1} << 20);
  EXPECT_LE(readB.Capacity(), std::size_t{1} << 20);
}
