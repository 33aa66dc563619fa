// Internal to the file layer: the slot record shared by its source files.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/LineFile.h"

// Consecutive line numbers, kept as runs: a side where every line holds an
// accented letter costs one run, not a number per line.
struct LineRun {
  std::int32_t First = 0;
  std::int32_t Count = 0;
};

// Called for every line that holds a character above ASCII: kept inline.
[[gnu::always_inline]] inline void AddLineToRuns(std::vector<LineRun>& runs, std::int32_t line) {
  if (!runs.empty() && runs.back().First + runs.back().Count == line)
    ++runs.back().Count;
  else
    runs.push_back({line, 1});
}

struct LineFileSlot {
  std::atomic<bool> InUse{false};
  std::uint8_t Mode = 0;  // 0 read, 1 write
  FileKind Kind = fkAnsi;
  bool BomPending = false;
  int Handle = -1;
  std::string FileName;
  std::unique_ptr<unsigned char[]> Buffer;
  int BufFill = 0;  // read: bytes of the last block
  int BufPos = 0;   // read: next byte; write: bytes waiting
  int MaxLineLen = 0;

  off_t Offset = 0;       // read: file offset of the next block
  bool Finished = false;  // read: the end (or a ^Z, or a read error) was delivered
  int FinalCode = 0;      // read: the code repeated after Finished
  int ReadError = 0;      // read: the error of a failed block read
  int WriteError = 0;     // write: the first failed write; kept to the close
  FileEncoding Encoding = FileEncoding::Win1252;
  LineEndStyle LineEnd = LineEndStyle::CrLf;
  std::uint8_t FirstLineEnd = 0;  // read: 0 none yet, else 10 (LF) or 13 (CR, CR LF)
  std::uint8_t LineEndsSeen = 0;  // read: ffLineEnd* bits of every line end so far
  std::uint8_t LastTerm = 0;      // read: the terminator of the last line (0: none)
  unsigned Changes = 0;           // ffBytesMended | ffLineEndsChanged
  bool AutoText = false;          // read: ANSI or UTF-8 is settled by the bytes
  bool BigEndian = false;         // read: UTF-16 with the high byte first
  bool SawHigh = false;           // read: a byte above 127 in a byte-kind line
  int LinesOut = 0;               // read: lines delivered
  // Read, ANSI or UTF-8 kinds: how the bytes weigh as UTF-8, and which lines
  // the settled kind may still need (see ffLineFixes).
  std::int64_t Utf8Seqs = 0;        // valid multi-byte sequences (AutoText)
  std::int64_t StrayBytes = 0;      // bytes of no valid sequence (AutoText, UTF-8)
  std::vector<LineRun> Utf8Lines;   // AutoText: lines that held a valid sequence
  std::vector<LineRun> StrayLines;  // lines that held a stray byte
  std::vector<std::pair<std::int32_t, std::string>> MixedLines;  // both: the line's bytes
  std::string Raw;       // a line that spans blocks or holds TABs
  std::string Text;      // a decoded line
  std::u16string Units;  // a UTF-16 line
};

// The slot when it is open in the given mode, else nullptr.
LineFileSlot* ffSlotOf(int slot, int mode);

// The values the start-up hands to the layer.
int ffHexBytesPerLineNow();

// Reads the next block into the slot's Buffer; a failure is kept in ReadError.
void ffReadBlock(LineFileSlot& s);

// True when the last block was full and read without error: more may follow.
inline bool ffMayHaveMore(const LineFileSlot& s) {
  return s.BufFill == ffBlockSize && s.ReadError == 0;
}
