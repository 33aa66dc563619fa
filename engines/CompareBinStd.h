// The standard binary compare: aligns the two sides' hex-dump lines (as the
// loader made them) by inserting filler lines. It does not diff bytes: where
// the lines stop agreeing it looks a few lines ahead for a run of lines that
// agrees again (a resynchronisation), and the side that lags gets filler lines
// so that the following lines face each other. Used for hex pairs that the
// enhanced binary compare does not take.
//
// Settings read: BC_MATCH_CHARS (the smallest run of agreeing characters that
// counts as a resynchronisation) and BC_SHIFT_LINES (how far a search looks).
//
// Threads: GUI thread only; SbcAbort may come from the status window's abort
// while the compare pumps messages (through the progress hook).
#pragma once

// Aligns Lines of both sides in place: fillers are inserted, SideLineCount of
// each side and LineCount grow by them. No line is lost; the arrays grow when
// the fillers need room. Progress goes to CompareStatusHooks (CompareBin.h).
void StandardBinaryCompare();

// Ends a running StandardBinaryCompare between two resynchronisations; the
// lines aligned so far stay. The text compare's abort calls this too.
void SbcAbort();
