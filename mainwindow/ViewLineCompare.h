// The text compare of the lines loaded into the view data: the compare
// returns its rows, and they are put into the view data here, in place.
#pragma once

#include "engines/compare/CompareText.h"

// Compares both sides' Lines (SideLineCount lines each) and rearranges them
// into the compare's rows, fillers included; LineCount becomes the row count
// and, after a whole compare, so does each side's SideLineCount. After an
// abort the lines stay in their loaded rows. A refused run (another compare
// is busy) leaves the view data as it was.
TextCompareResult CompareViewLines(TextComparer& comparer, const LineOptions& options,
                                   ICompareProgress* progress, TextCompareStats& stats);
