/*
 * Tests how filler lines are removed from side 1 of a file view, and how rows map to left line
 * numbers. Fill builds side 1 from a letter pattern and rebuilds the row map with vfAll. Texts
 * reads the rows back in the same pattern, so each case compares two strings. Each test ends with
 * InitViewData so the next one starts from a reset view model.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FileViewMode.h"

namespace {

// Side 1 gets the pattern: 'f' a filler, any other letter a line with that text.
void Fill(const std::string& left) {
  InitViewData();
  int number = 0;
  for (std::size_t i = 0; i < left.size(); ++i) {
    // Positions marked 'f' are left as InitViewData set them, and Texts reads them back as
    // fillers.
    if (left[i] == 'f') continue;
    ViewEntry* rec = NewViewEntry();
    rec->Text = std::string(1, left[i]);
    // Numbers count only text lines, so "fafbf" numbers a as 1 and b as 2, and SideLineCount ends
    // as the last number.
    rec->Number = ++number;
    rec->Differs = 1;
    Lines[1][i] = rec;
  }
  SideLineCount[1] = number;
  // LineCount is the whole pattern length with fillers included, for example 5 for "fafbf".
  LineCount = static_cast<int>(left.size());
  BuildLineRowMap(vfAll);
}

std::string Texts() {
  std::string s;
  for (int i = 0; i < LineCount; ++i) s += Lines[1][i]->Filler ? 'f' : Lines[1][i]->Text[0];
  return s;
}

}  // namespace

TEST(FileViewMode, FillersLeaveInOneOrderedPass) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc", "abc"}, {"fafbf", "abfff"}, {"ffab", "abff"}, {"abff", "abff"}, {"fff", "fff"}};
  // Text lines keep their order and every filler moves to the end, so "fafbf" becomes "abfff".
  for (const Case& c : cases) {
    Fill(c.in);
    // Selecting row 1 beforehand lets the test check below that RemoveFillerLines clears the
    // selection.
    LineSel[1][1] = 1;
    RemoveFillerLines(1);
    EXPECT_EQ(Texts(), c.out) << c.in;
    const std::string in = c.in;
    EXPECT_EQ(SideLineCount[1], static_cast<int>(in.size() - std::count(in.begin(), in.end(), 'f')))
        << c.in;
    EXPECT_EQ(LineSel[1][1], 0) << c.in;
    for (int i = 0; i < LineCount; ++i) {
      if (Lines[1][i]->Filler) continue;
      // Fill set Differs to 1 on every text line, so a 0 here shows that RemoveFillerLines reset
      // it.
      EXPECT_EQ(Lines[1][i]->Differs, 0) << c.in;
    }
  }
  InitViewData();
}

TEST(FileViewMode, TopRowSkipsFillersAndLineNumbersFindTheirRows) {
  Fill("abffc");
  // Rows count from 1: in "abffc", row 1 is 'a', rows 3 and 4 are fillers and row 5 is 'c', the
  // third numbered line.
  EXPECT_EQ(TopRowPastFillers(1), 1);
  EXPECT_EQ(TopRowPastFillers(3), 5);  // past the run to 'c'
  EXPECT_EQ(LeftLineNumberOfRow(5), 3);
  EXPECT_EQ(LeftLineNumberOfRow(3), 0);  // a filler has no number
  EXPECT_EQ(RowOfLeftLineNumber(3), 5);
  EXPECT_EQ(RowOfLeftLineNumber(9), 0);
  Fill("abff");
  EXPECT_EQ(TopRowPastFillers(3), 2);  // only fillers follow: the row before them
  InitViewData();
}
