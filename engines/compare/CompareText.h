// The text compare: turns the lines of two sides into aligned rows (fillers
// opposite added and deleted lines, changed rows marked, a changed line moved
// next to the added or deleted line it resembles more) and counts the
// modified, added and deleted rows. It reads the lines through the source it
// is given and returns the rows; it keeps no state beyond its own engine, and
// whoever shows the pair puts the rows into its view.
//
// Exactness: lines are aligned on exact equivalence numbers (equal only when
// the texts normalised by the ignore options are equal); a compare that was
// aborted is reported as aborted; no line is ever dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engines/compare/CompareTextCore.h"
#include "engines/compare/LineSource.h"
#include "engines/compare/MyersDiff.h"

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

enum class TextCompareResult : uint8_t { Done, Aborted, Failed };

struct TextCompareStats {
  int32_t Mod = 0;
  int32_t Add = 0;
  int32_t Del = 0;
  bool Counted = false;  // a compare set them (a lone side compares nothing)

  // "Mod=" n " Add=" n " Del=" n; empty when none counted.
  std::string Text() const;
  int32_t DiffCount() const { return Mod + Add + Del; }
  // What was added on one side was deleted on the other.
  void SwapSides() { std::swap(Add, Del); }
};

// One text compare engine. Its owner (a file pair session) keeps it for as
// long as it shows pairs, so that a compare started while another one pumps
// messages is refused instead of running over it.
class TextComparer {
 public:
  // The line compare on texts alone: numbers, diff, rows and the moved-line
  // matching. Progress may be null (nothing pumps then). A run refused
  // because another is busy returns Failed and leaves `rows` empty and
  // `stats` untouched.
  TextCompareResult Compare(const LineSource& source, int32_t n, int32_t m,
                            const LineOptions& options, ICompareProgress* progress,
                            AlignedRows& rows, TextCompareStats& stats);
  // The last compare was aborted (its counts are not a compare result).
  bool Aborted() const { return LastAborted_; }
  // Ends a running compare at its next poll.
  void Abort() { Diff_.Abort(); }
  // The diff engine, for its bounds (poll interval, work budget).
  MyersDiff& Engine() { return Diff_; }

 private:
  MyersDiff Diff_;
  bool LastAborted_ = false;
};
