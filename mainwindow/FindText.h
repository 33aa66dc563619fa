// Searching the row texts of both sides for the find command: the match of
// one text (with or without case, whole words only) and the walk over the
// visible rows from the last hit, down or up. No widgets.
#pragma once

#include <string>
#include <string_view>

struct FindOptions {
  bool Down = true;
  bool MatchCase = false;
  bool WholeWord = false;
};

struct FindHit {
  int Side = 0;
  int Row = -1;
  bool Found() const { return Row >= 0; }
};

// Whether pattern occurs in text. Without matchCase letters of any script
// match regardless of case; a whole word has no letter, digit or "_" on
// either side of it.
bool TextMatches(std::string_view text, std::string_view pattern, bool matchCase, bool wholeWord);

// Searches the rows of the current view. findRow is the row after the last
// hit (1-based, as the window keeps it): down searches rows findRow .. last,
// up rows findRow - 2 .. 0; each row is tried on side 1, then on side 2 when
// bothSides. In the folder tree a collapsed folder is opened before its row
// is searched, so its contents are searched too.
FindHit SearchRows(std::string_view pattern, int findRow, const FindOptions& options,
                   bool bothSides);

// "'" + text + "' not found!", the text cut to 100 characters.
std::string NotFoundMessage(const std::string& text);
