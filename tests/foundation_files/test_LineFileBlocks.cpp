// Line reading across 64 KiB block boundaries, and failed or short block
// reads injected through the I/O seam. A plain byte-by-byte model of the line
// rules is the reference.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/LineFile.h"
#include "foundation/text/Win1252.h"
#include "foundation_files/FileLayerTestFiles.h"
#include "platform/SystemIo.h"

using Lines = std::vector<std::string>;

namespace {

constexpr int kB = ffBlockSize;

// The line rules of ANSI and UTF-8 slots, one byte at a time.
// CR, LF and CR LF end a line; TAB and ^Z are characters like any other.
Lines ModelLines(const std::string& data, FileKind kind) {
  const bool ansi = kind == fkAnsi;
  Lines lines;
  std::string cur;
  auto emit = [&] { lines.push_back(ansi ? Win1252ToUtf8(cur) : MendUtf8(cur)), cur.clear(); };
  std::size_t i = kind == fkUtf8Bom && data.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (i >= data.size()) return {""};
  while (i < data.size()) {
    unsigned char b = static_cast<unsigned char>(data[i++]);
    if (b == 13 || b == 10) {
      if (b == 13 && i < data.size() && data[i] == 10) ++i;
      emit();
      if (i >= data.size()) return lines;
      continue;
    }
    cur.push_back(static_cast<char>(b));
  }
  emit();
  return lines;
}

// Text with many line ends, TABs and multi-byte characters, some invalid.
std::string RandomText(unsigned seed, std::size_t size, bool withCtrlZ) {
  static const char* const kPieces[] = {"a",
                                        "b",
                                        "xyz",
                                        " ",
                                        "\r",
                                        "\n",
                                        "\r\n",
                                        "\t",
                                        "\xC3\xA4",
                                        "\xE2\x82\xAC",
                                        "\x80",
                                        "\xE9",
                                        "\xF0\x9F\x98\x80",
                                        "\x1A"};
  std::mt19937 rng(seed);
  std::string s;
  const std::size_t count = withCtrlZ ? 14 : 13;
  while (s.size() < size) {
    std::size_t k = rng() % (count + 6);
    s += k < count ? kPieces[k] : "word";
  }
  return s;
}

class FfBlocks : public ::testing::Test {
 protected:
  void TearDown() override {
    ffSetIo(nullptr);
    ffSetHexBytesPerLine(16);
  }
  // Reads through both paths and compares them with the model.
  FfReadResult CheckAgainstModel(const std::string& bytes, FileKind kind, const char* what) {
    std::string path = dir_.Write("f.txt", bytes);
    FfReadResult slow = FfReadAll(path, kind);
    Lines expected = ModelLines(bytes, kind);
    EXPECT_EQ(slow.lines.size(), expected.size()) << what;
    EXPECT_TRUE(slow.lines == expected) << what;
    EXPECT_EQ(slow.codes, FfCodes(expected.size())) << what;
    EXPECT_TRUE(FfReadAll(path, kind, true) == slow) << what << " (fast path)";
    return slow;
  }
  FfTempDir dir_;
};

// Fills up to position `at` with lines of text, so that `tail` starts exactly there.
std::string At(std::size_t at, const std::string& tail) {
  std::string s;
  while (s.size() + 40 < at) s += "filler line of text, " + std::to_string(s.size()) + "\n";
  s.append(at - s.size(), 'f');
  return s + tail;
}

// Fails every read at or beyond failAt (after delivering the bytes before it),
// and interrupts the first call once.
class FailingReads : public ISystemIo {
 public:
  explicit FailingReads(off_t failAt, std::size_t maxChunk = 1u << 30)
      : failAt_(failAt), maxChunk_(maxChunk) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (!interrupted_) {
      interrupted_ = true;
      errno = EINTR;
      return -1;
    }
    if (offset >= failAt_) {
      errno = EIO;
      return -1;
    }
    count = std::min<std::size_t>({count, maxChunk_, static_cast<std::size_t>(failAt_ - offset)});
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ffSystemIo().Write(fd, buf, count);
  }

 private:
  off_t failAt_;
  std::size_t maxChunk_;
  bool interrupted_ = false;
};

}  // namespace

TEST_F(FfBlocks, BoundaryTable) {
  struct Case {
    const char* what;
    std::string bytes;
    FileKind kind;
  } cases[] = {
      {"CR ends a block, LF starts the next", At(kB - 1, "\r\nnext\r\n"), fkAnsi},
      {"LF is the last byte of a full block", At(kB - 1, "\nmore\nlines"), fkAnsi},
      {"CR LF ends exactly at the block end", At(kB - 2, "\r\nafter"), fkAnsi},
      {"file of exactly one block ending in LF", At(kB - 1, "\n"), fkAnsi},
      {"file of exactly one block ending in CR LF", At(kB - 2, "\r\n"), fkAnsi},
      {"file of exactly one block without a line end", At(kB, ""), fkAnsi},
      {"one block and one byte", At(kB, "x"), fkAnsi},
      {"^Z after CR LF in the next block", At(kB - 2, "\r\n\x1Agone"), fkAnsi},
      {"TAB at the block end", At(kB - 1, "\tx\n"), fkAnsi},
      {"Windows-1252 byte at the block end", At(kB - 1, "\xE4x"), fkAnsi},
      {"UTF-8 character across the boundary", At(kB - 1, "\xE2\x82\xAC!"), fkUtf8},
      {"4-byte character across the boundary", At(kB - 2, "\xF0\x9F\x98\x80"), fkUtf8},
      {"cut-off sequence at the boundary", At(kB - 1, "\xE2\n"), fkUtf8},
      {"BOM and a boundary", "\xEF\xBB\xBF" + At(kB - 4, "\r\nx"), fkUtf8Bom},
      {"line longer than three blocks", std::string(3 * kB + 10, 'L') + "\r\nshort", fkAnsi},
  };
  for (const Case& c : cases) CheckAgainstModel(c.bytes, c.kind, c.what);

  // The lines after a block-final LF are really read (the file does not end there).
  FfReadResult r = CheckAgainstModel(At(kB - 1, "\nmore\nlines"), fkAnsi, "LF count");
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines.back(), "lines");
}

TEST_F(FfBlocks, RandomFilesMatchTheModel) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::string text = RandomText(seed, 3 * kB + seed * 977, seed % 3 == 0);
    std::string what = "seed " + std::to_string(seed);
    CheckAgainstModel(text, fkAnsi, (what + " ANSI").c_str());
    CheckAgainstModel(text, fkUtf8, (what + " UTF-8").c_str());
  }
}

TEST_F(FfBlocks, Utf16AcrossTheBoundary) {
  // Unit CR as the last unit of the first block, LF as the first of the next.
  std::string bytes;
  while (bytes.size() < kB - 2) bytes += std::string("a\0", 2);
  bytes += std::string("\r\0\n\0b\0", 6);
  FfReadResult r = FfReadAll(dir_.Write("u.txt", bytes), fkUtf16);
  EXPECT_TRUE(r.lines == (Lines{std::string((kB - 2) / 2, 'a'), "b"}));
  EXPECT_EQ(r.codes, FfCodes(2));

  // With a byte order mark: a surrogate pair across the boundary.
  bytes = "\xFF\xFE";
  while (bytes.size() < kB - 2) bytes += std::string("a\0", 2);
  bytes += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600
  r = FfReadAll(dir_.Write("u.txt", bytes), fkUtf16Bom);
  EXPECT_TRUE(r.lines == (Lines{std::string((kB - 4) / 2, 'a') + "\xF0\x9F\x98\x80"}));
  EXPECT_EQ(r.changes & ffBytesMended, 0u);
}

TEST_F(FfBlocks, HexDumpOfWholeBlocks) {
  std::string bytes(kB, 'q');
  FfReadResult r = FfReadAll(dir_.Write("b.bin", bytes), fkBinary);
  EXPECT_EQ(r.lines.size(), static_cast<std::size_t>(kB / 16));
  EXPECT_EQ(r.codes, FfCodes(kB / 16));
  r = FfReadAll(dir_.Write("b.bin", bytes + "tail!"), fkBinary);
  ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(kB / 16 + 1));
  EXPECT_EQ(r.lines.back().substr(48), "tail!" + std::string(11, ' '));
  ffSetHexBytesPerLine(7);  // lines that straddle the boundary
  r = FfReadAll(dir_.Write("b.bin", bytes + "tail!"), fkBinary);
  ASSERT_EQ(r.lines.size(), static_cast<std::size_t>((kB + 5) / 7));  // 65541 = 7 * 9363
  EXPECT_EQ(r.lines.back().substr(21), "qqtail!");
  EXPECT_EQ(r.codes, FfCodes(r.lines.size()));
}

TEST_F(FfBlocks, ShortReadsGiveTheSameLines) {
  std::string text = RandomText(42, 2 * kB + 333, false);
  FailingReads shortReads(1 << 30, 777);
  ffSetIo(&shortReads);
  CheckAgainstModel(text, fkUtf8, "reads of 777 bytes");
}

TEST_F(FfBlocks, ReadErrorMidFileIsNeverTheEnd) {
  std::string text;
  for (int i = 0; text.size() < 3 * kB; ++i) text += "line " + std::to_string(i) + "\r\n";
  std::string path = dir_.Write("big.txt", text);
  Lines all = ModelLines(text, fkAnsi);
  for (off_t failAt : {off_t(kB), off_t(kB + 1000), off_t(2 * kB + 7)}) {
    FailingReads failing(failAt);
    ffSetIo(&failing);
    for (bool fast : {false, true}) {
      FfReadResult r = FfReadAll(path, fkAnsi, fast);
      ASSERT_FALSE(r.codes.empty());
      EXPECT_EQ(r.codes.back(), 23) << "fail at " << failAt;  // EIO
      for (std::size_t i = 0; i + 1 < r.codes.size(); ++i) EXPECT_EQ(r.codes[i], 0);
      EXPECT_LT(r.lines.size(), all.size());
      // Every line before the failing one is the file's own.
      for (std::size_t i = 0; i + 1 < r.lines.size(); ++i) EXPECT_EQ(r.lines[i], all[i]);
    }
    // ffClose leaves the read error in ffPrevError, not 38.
    int slot = ffOpen(path, 0);
    std::string line;
    do ffReadLn(slot, line);
    while (ffLastError == 0);
    ffReadLn(slot, line);  // asking again repeats the error
    EXPECT_EQ(ffLastError, 23);
    ffClose(slot);
    EXPECT_EQ(ffPrevError, 23);
    ffSetIo(nullptr);
  }
}
