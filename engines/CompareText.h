// The text compare: turns two loaded sides of the view data into aligned rows
// (fillers opposite added and deleted lines, changed rows marked, a changed
// line moved next to the added or deleted line it resembles more) and keeps
// the counts of modified, added and deleted rows.
//
// Exactness: lines are aligned on exact equivalence numbers (equal only when
// the texts normalised by the ignore options are equal); a compare that was
// aborted is reported as aborted; no line is ever dropped: the line arrays
// grow to hold every row.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "engines/CompareTextCore.h"
#include "foundation/CompactLines.h"

// Progress of a compare. The window forwards to its status window and pumps
// its messages in Pump; the batch mode supplies none (nothing pumps then).
class ICompareProgress {
 public:
  virtual ~ICompareProgress() = default;
  virtual void StartProgress(int64_t total) = 0;
  virtual void StepProgress(int64_t position) = 0;
  // Called at most once per 50 ms while the diff runs.
  virtual void Pump() = 0;
};
void SetCompareProgress(ICompareProgress* progress);

enum class TTextCompareResult : uint8_t { Done, Aborted, Failed };

struct TTextStats {
  int32_t Mod = 0;
  int32_t Add = 0;
  int32_t Del = 0;
  bool Counted = false;  // a compare set them (a lone side compares nothing)
};
// The counts of the last text compare (read by the status bar and the batch mode).
extern TTextStats TextStats;
// Set by AbortTextCompare for the standard binary compare.
extern std::atomic<bool> BinaryCompareAbort;
// The standard binary compare that CompareLines(true) runs (set by its unit).
extern void (*StandardBinaryCompare)();

// BinaryMode: the pair is shown as hex lines and goes to the standard binary
// compare; otherwise the text compare. Aborted when AbortTextCompare ended
// the diff: the lines then stay in their loaded rows.
TTextCompareResult CompareLines(bool BinaryMode);

// Where the line compare reads the texts: a side's packed lines, or the view
// data's lines where none are given.
struct TLineSource {
  const TCompactLines* Compact[2] = {nullptr, nullptr};  // [0] left, [1] right
  std::string_view operator()(int side, int32_t line) const;
};
// The line compare on texts alone: numbers, diff, rows and the moved-line
// matching; sets TextStats. The rows are the caller's (CompareLines puts them
// into the view data). A run refused because another is busy returns Failed
// and leaves `rows` empty.
TTextCompareResult CompareLineSource(const TLineSource& source, int32_t n, int32_t m,
                                     TAlignedRows& rows);
// The last text compare was aborted (its counts are not a compare result).
bool TextCompareAborted();
void GetTextStatsText(std::string& S);  // "Mod=" n " Add=" n " Del=" n; empty when none counted
int32_t GetTextDiffCount();
void SwapTextStats();
void AbortTextCompare();
void TextCompareProgress(int Value);
void GetLineText(int Side, int Row, std::string& S);
