// Fixtures of the file layer's tests: a temporary folder per process and
// helpers that read a whole file through ffReadLn or ffReadLines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/LineFile.h"

class FfTempDir {
 public:
  FfTempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tarvik_ff_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~FfTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return Path(name);
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

// Passed as the kind: the reader settles ANSI or UTF-8 itself (ffSetSlotAutoText).
inline constexpr FileKind kFfAutoText = 0xFE;

struct FfReadResult {
  std::vector<std::string> lines;
  std::vector<int> codes;
  int maxLen = -1;
  unsigned changes = 0;
  FileKind kind = 0;  // ffReadInfoOf after the read
  bool bigEndian = false;
  bool highBytes = false;
  bool finalLineEnd = false;
  // ffLineFixes after the read: line and kept bytes.
  std::vector<std::pair<int, std::string>> fixes;
  bool operator==(const FfReadResult&) const = default;
};

// Reads a file line by line until ffLastError is non-zero.
inline FfReadResult FfReadAll(const std::string& path, FileKind kind, bool fast = false) {
  FfReadResult r;
  int slot = ffOpen(path, 0);
  EXPECT_LT(slot, ffSlotCount) << "open " << path << " code " << ffLastError;
  if (slot >= ffSlotCount) return r;
  if (kind == kFfAutoText)
    ffSetSlotAutoText(slot);
  else
    ffSetSlotKind(slot, kind);
  if (fast) {
    ffReadLines(slot, [&](std::string_view line) {
      r.lines.emplace_back(line);
      r.codes.push_back(ffLastError);
      return true;
    });
  } else {
    std::string line;
    do {
      ffReadLn(slot, line);
      r.lines.push_back(line);
      r.codes.push_back(ffLastError);
    } while (ffLastError == 0 && r.lines.size() < 10'000'000);
  }
  r.maxLen = ffMaxLineLength(slot);
  r.changes = ffReadChanges(slot);
  const ReadInfo info = ffReadInfoOf(slot);
  r.kind = info.Kind;
  r.bigEndian = info.BigEndian;
  r.highBytes = info.HighBytes;
  r.finalLineEnd = info.FinalLineEnd;
  for (const LineFix& f : ffLineFixes(slot)) r.fixes.emplace_back(f.Line, f.Bytes);
  ffClose(slot);
  return r;
}

// The codes a complete read gives for n lines: 0 ... 0, 38.
inline std::vector<int> FfCodes(std::size_t n, int last = ffErrEndOfFile) {
  std::vector<int> c(n, 0);
  if (n) c.back() = last;
  return c;
}
