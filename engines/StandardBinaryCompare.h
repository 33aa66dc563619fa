// The standard binary compare: aligns the two sides' hex-dump lines (as the
// loader made them) by inserting filler lines. It does not diff bytes: where
// the lines stop agreeing it looks a few lines ahead for a run of lines that
// agrees again (a resynchronisation), and the side that lags gets filler lines
// so that the following lines face each other. Used for hex pairs that the
// enhanced binary compare does not take.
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

#include "engines/CompareCancel.h"
#include "engines/EnhancedBinaryCompare.h"

struct ProgramSettings;

struct StandardBinaryOptions {
  int MatchChars = 32;
  int ShiftLines = 20;
};
StandardBinaryOptions StandardBinaryOptionsOf(const ProgramSettings& s);

// Aligns Lines of both sides in place: fillers are inserted, SideLineCount of
// each side and LineCount grow by them. No line is lost; the arrays grow when
// the fillers need room. Progress goes to the status hooks given; the caller
// clears the cancel flag before the call.
void RunStandardBinaryCompare(const StandardBinaryOptions& options,
                              const CompareStatusCallbacks& status, const CompareCancel& cancel);
