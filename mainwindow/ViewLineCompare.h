// The text compare of the lines loaded into the view data: the compare
// returns its rows, and they are put into the view data here, in place. Or,
// for sides loaded as packed lines (staged), the compare reads those, and the
// view records are made here once, in the rows the compare gave them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engines/compare/CompareText.h"
#include "foundation/view/CompactLines.h"
#include "mainwindow/SaveSide.h"

// Compares both sides' Lines (SideLineCount lines each) and rearranges them
// into the compare's rows, fillers included; LineCount becomes the row count
// and, after a whole compare, so does each side's SideLineCount. After an
// abort the lines stay in their loaded rows. A refused run (another compare
// is busy) leaves the view data as it was.
// `changedRows`, when given, receives the rows whose two lines are both there
// and differ, in order (the rows that take in-line marks).
TextCompareResult CompareViewLines(TextComparer& comparer, const LineOptions& options,
                                   ICompareProgress* progress, TextCompareStats& stats,
                                   std::vector<std::int32_t>* changedRows = nullptr);

// The file bytes of a staged side's lines that held stray bytes, by line
// index: they become the side's KeptLineBytes once the lines are records.
using StagedKeptBytes = std::vector<std::pair<std::int32_t, std::string>>;

// One side loaded as packed lines, not yet in the view data.
struct StagedSide {
  CompactLines& Lines;     // emptied once placed
  StagedKeptBytes& Kept;   // emptied once placed
  KeptLineBytes& KeptOut;  // receives the placed records' file bytes
};

// Puts a staged side's lines into the view data as records, line i in slot i
// (numbered i + 1), as a side that was not compared shows them; the side's
// LineTextArena takes over their texts. SideLineCount stays as the load set it.
void PlaceStagedSide(int side, const StagedSide& staged);

// CompareViewLines for two staged sides (side 1 and 2): the compare reads the
// packed lines, and each line becomes a record once, in its row, with its
// flags. The view data ends as CompareViewLines leaves it; a refused run
// places the lines in their own rows. `changedRows` as for CompareViewLines.
TextCompareResult CompareStagedLines(TextComparer& comparer, const StagedSide& left,
                                     const StagedSide& right, const LineOptions& options,
                                     ICompareProgress* progress, TextCompareStats& stats,
                                     std::vector<std::int32_t>* changedRows = nullptr);
