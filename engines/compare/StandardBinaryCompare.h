// The standard binary compare: aligns the two sides' hex-dump lines (as the
// loader made them) by planning filler lines. It does not diff bytes: where
// the lines stop agreeing it looks a few lines ahead for a run of lines that
// agrees again (a resynchronisation), and the side that lags gets filler lines
// so that the following lines face each other. Used for hex pairs that the
// enhanced binary compare does not take. It reads the lines through the
// source it is given and returns where the fillers go; whoever shows the pair
// moves its lines accordingly.
//
// Options: MatchChars (the smallest run of agreeing characters that counts as
// a resynchronisation; setting BinaryMatchChars) and ShiftLines (how far a
// search looks; BinaryShiftLines).
//
// The file pair session runs it for hex pairs. A stop requested through the
// cancel flag passed with the call ends a run between two
// resynchronisations; the lines aligned so far stay.
//
// Threads: GUI thread only; the abort may come from the status window while
// the compare pumps messages (through the progress hook).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engines/compare/CompareCancel.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/compare/LineSource.h"

struct ProgramSettings;

struct StandardBinaryOptions {
  int MatchChars = 32;
  int ShiftLines = 20;
};
StandardBinaryOptions StandardBinaryOptionsOf(const ProgramSettings& s);

// Where one side's filler rows go. Rows are final rows: every run of fillers
// lies behind the ones before it, and the side's lines keep their order in
// the rows between them.
struct HexSideAlignment {
  struct FillerRun {
    std::int32_t At;     // first filler row
    std::int32_t Count;  // fillers
    std::int32_t Total;  // fillers up to and including this run
  };
  std::int32_t Lines = 0;  // lines of the side
  std::int32_t Rows = 0;   // rows of the side: lines + fillers
  std::vector<FillerRun> Fillers;

  // The line shown in a row, or -1 for a filler row (and rows past the end).
  // One search: the runs are in row order.
  std::int32_t LineOf(std::int32_t row) const {
    if (row < 0 || row >= Rows) return -1;
    auto it = std::upper_bound(Fillers.begin(), Fillers.end(), row,
                               [](std::int32_t r, const FillerRun& run) { return r < run.At; });
    if (it == Fillers.begin()) return row;
    --it;
    if (row < it->At + it->Count) return -1;
    return row - it->Total;
  }
};

struct HexAlignment {
  HexSideAlignment Side[2];  // [0] left, [1] right
  std::int32_t RowCount() const { return std::max(Side[0].Rows, Side[1].Rows); }
};

// Aligns the sides' lines (leftCount and rightCount lines of the source) and
// returns where the fillers go. No line is lost or reordered. Progress goes to
// the status hooks given; a stop through the cancel flag keeps the fillers
// planned so far. The caller clears the cancel flag before the call.
HexAlignment StandardBinaryCompare(const LineSource& lines, std::int32_t leftCount,
                                   std::int32_t rightCount, const StandardBinaryOptions& options,
                                   const CompareStatusCallbacks& status,
                                   const CompareCancel& cancel);
