// The binary compares of the file pair shown in the view data: the compares
// return their rows or their alignment, and they are put into the view data
// here.
#pragma once

#include <string>

#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/compare/StandardBinaryCompare.h"

// Compares the two files with the enhanced compare and shows its rows: both
// sides' Lines from slot 0, their SideLineCount and MaxLineLen, and
// LineCount. The sides are emptied first; a side that cannot be read leaves
// both empty. Returns the compare's result without its rows (they are in the
// view data now).
EnhancedBinaryResult CompareViewBinaryFiles(ByteDiff& engine, const std::string& fileA,
                                            const std::string& fileB,
                                            const EnhancedBinaryOptions& options,
                                            const CompareStatusCallbacks& status,
                                            const CompareCancel& cancel);

// Aligns both sides' loaded hex lines (SideLineCount lines each) in place:
// fillers are inserted, each side's SideLineCount and LineCount grow by them.
// No line is lost; the line arrays grow when the fillers need room. After a
// stop the fillers planned so far are inserted.
void AlignViewHexLines(const StandardBinaryOptions& options, const CompareStatusCallbacks& status,
                       const CompareCancel& cancel);
