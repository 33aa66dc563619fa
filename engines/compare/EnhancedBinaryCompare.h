// The enhanced binary compare: two small files compared byte by byte with the
// iterative diff engine (ByteDiff), the aligned result rendered as rows of two
// hex-dump lines, one per side. A byte that only one file has stands opposite
// filler characters (U+00A0), so the rest of the two dumps stays aligned.
//
// The compare keeps nothing between two calls: its rows, counts and the
// sides' errors come back as a result (whoever shows the pair puts the rows
// into its view), and a stop comes through the cancel flag its caller owns
// and passes with the call.
//
// Threads: GUI thread only (the engine's poll hook pumps the window's
// messages, so SetCompareAbort may run in the middle of a compare).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engines/compare/CompareCancel.h"

class ByteDiff;
struct ProgramSettings;

// The most bytes the compare reads of each file. The file-pair gate must use
// EbcSizeLimit, so that no file with bytes past this limit reaches the compare.
inline constexpr int EbcMaxBytes = 262144;

// The largest file size (bytes) the enhanced compare accepts for a setting of
// maxKiB (EnhancedBinaryMaxSize): the setting, but never more than EbcMaxBytes.
inline std::int64_t EbcSizeLimit(int maxKiB) {
  return std::clamp<std::int64_t>(std::int64_t{maxKiB} * 1024, 0, EbcMaxBytes);
}

// Whether a pair of these sizes goes to the enhanced compare: a left file of
// exactly the limit is taken, a right one is already too large. The window
// and the batch mode decide by this alone, so that they agree on every pair.
inline bool EbcTakesSizes(std::int64_t left, std::int64_t right, int maxKiB) {
  const std::int64_t limit = EbcSizeLimit(maxKiB);
  return left <= limit && right < limit;
}

// The code for a file too large for the enhanced compare (the Windows
// "file too large" error).
inline constexpr int EbcFileTooLarge = 223;

// Bytes per hex line are kept within these, whatever the settings hold.
inline constexpr int EbcMinBytesPerLine = 1;
inline constexpr int EbcMaxBytesPerLine = 64;

// The filler character of a byte that this side does not have (U+00A0, one
// character cell, two bytes of UTF-8).
inline constexpr char EbcFillerUtf8[] = "\xC2\xA0";

// The status window as the binary compares see it, given with each compare
// (unset members are skipped, as in the batch mode).
struct CompareStatusCallbacks {
  std::function<void(const std::string& text)> ShowStatus;
  std::function<void(std::int64_t total)> StartProgress;
  std::function<void(std::int64_t position)> StepProgress;
};

struct EnhancedBinaryOptions {
  int BytesPerLine = 16;        // kept within EbcMinBytesPerLine..EbcMaxBytesPerLine
  bool OffsetAddresses = true;  // hex offsets, else line numbers
};
// The settings' values (BinaryBytesPerLine, BinaryHexOffsets).
EnhancedBinaryOptions EnhancedBinaryOptionsOf(const ProgramSettings& s);

// The byte counts of one compare: modified, added (only the right file has
// the byte) and deleted (only the left one has it).
struct BinaryCompareStats {
  std::int32_t Mod = 0;
  std::int32_t Add = 0;
  std::int32_t Del = 0;

  // "Mod=" n " Add=" n " Del=" n.
  std::string Text() const;
  // What was added on one side was deleted on the other.
  void SwapSides() { std::swap(Add, Del); }
};

// What a rendered row holds: the two sides' hex-dump lines, or a notice that
// both sides show below the last of them.
enum class BinaryRowKind : std::uint8_t {
  Bytes,
  LimitNotice,  // the row limit was reached: rendering stopped there
  AbortNotice,  // the compare was stopped: the rows above are all it made
};

// One row of the rendered dump. A notice has the same text on both sides and
// number 0.
struct EnhancedBinaryRow {
  BinaryRowKind Kind = BinaryRowKind::Bytes;
  bool Differs = false;  // a byte of the row is not the same on both sides
  // Per side ([0] left, [1] right): the offset of the line's first byte (or
  // the line number from 1, without offsets); -1 for a line that holds no
  // byte of its side.
  std::int32_t Number[2] = {0, 0};
  std::string Text[2];  // UTF-8; a filler cell is EbcFillerUtf8
};

struct EnhancedBinaryResult {
  // The rows, top to bottom; none when a side could not be read.
  std::vector<EnhancedBinaryRow> Rows;
  // The characters of a full hex-dump line (the widest row of either side).
  int LineLength = 0;
  // The number of difference lines (lines holding at least one byte that is
  // not equal), or -1 when a side could not be read.
  int DiffLines = 0;
  BinaryCompareStats Stats;
  // The error of side 1 (left) or 2 (right): 0 when its file was read, else
  // the code of the failed open or read.
  int SideError(int side) const { return (side == 1 || side == 2) ? SideErrors[side] : 0; }
  int SideErrors[3] = {0, 0, 0};
};

// Compares the two files and returns the rendered rows. ffLastError is 0
// afterwards, or the error of the side that could not be opened or read: then
// nothing is rendered (no rows) and DiffLines is -1 (SideError tells which
// side failed, and why). A file longer than EbcMaxBytes is refused the same
// way with EbcFileTooLarge rather than compared in part. After a stop (the
// cancel flag, or the engine's own abort) the rows rendered so far stay,
// followed by the abort notice. Runs on the engine given (its owner sets its
// poll hook); the caller clears the cancel flag before the call.
EnhancedBinaryResult EnhancedBinaryCompare(ByteDiff& engine, const std::string& FileA,
                                           const std::string& FileB,
                                           const EnhancedBinaryOptions& options,
                                           const CompareStatusCallbacks& status,
                                           const CompareCancel& cancel);

// Stops a running compare: TooMany (the time limit) as "too many
// differences", otherwise as an abort by the user.
void SetCompareAbort(ByteDiff& engine, CompareCancel& cancel, bool TooMany);
