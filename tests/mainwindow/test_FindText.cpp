#include <gtest/gtest.h>

#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FindText.h"
#include "tests/foundation_view/ViewModelTestTree.h"
#include "tests/mainwindow/support_LinePairs.h"

TEST(FindText, MatchesWithAndWithoutCaseAndWholeWords) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matchCase, wholeWord, want;
  } cases[] = {
      {"xxABCxx", "abc", false, false, true},
      {"xxABCxx", "abc", true, false, false},
      {"xxabcxx", "abc", true, false, true},
      {"ÄÖÜ straße", "äöü", false, false, true},  // letters beyond ASCII fold too
      {"ÄÖÜ", "äöü", true, false, false},
      {"an abc here", "abc", false, true, true},
      {"an abcd here", "abc", false, true, false},
      {"x_abc", "abc", false, true, false},
      {"abcabc abc", "abc", true, true, true},  // a later hit is a whole word
      {"(abc)", "ABC", false, true, true},
      {"anything", "", false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextMatches(c.text, c.pattern, c.matchCase, c.wholeWord), c.want)
        << c.text << " / " << c.pattern;
}

TEST(FindText, SearchesDownAndUpOverBothSides) {
  MakeLinePairs({{"one", "one"},
                 {"two", "Needle", true},
                 {"three", "three"},
                 {"needle", "four", true},
                 {"five", "five"}});
  FindOptions down;
  // From nowhere (FindRow 0): the right side of row 1 holds the first hit.
  FindHit hit = SearchRows("needle", 0, down, true);
  EXPECT_EQ(hit.Row, 1);
  EXPECT_EQ(hit.Side, 2);
  // The next search starts after the hit (FindRow = row + 1).
  hit = SearchRows("needle", hit.Row + 1, down, true);
  EXPECT_EQ(hit.Row, 3);
  EXPECT_EQ(hit.Side, 1);
  EXPECT_FALSE(SearchRows("needle", 4, down, true).Found());
  // Match case: only the right side's "Needle".
  FindOptions exact;
  exact.MatchCase = true;
  EXPECT_EQ(SearchRows("Needle", 0, exact, true).Row, 1);
  EXPECT_FALSE(SearchRows("Needle", 0, exact, false).Found());  // left side alone
  // Up from the hit in row 3 (FindRow 4) goes to row 1.
  FindOptions up;
  up.Down = false;
  hit = SearchRows("needle", 4, up, true);
  EXPECT_EQ(hit.Row, 1);
  EXPECT_FALSE(SearchRows("needle", 2, up, true).Found());
  EXPECT_FALSE(SearchRows("", 0, down, true).Found());
  InitViewData();
}

TEST(FindText, OpensCollapsedFoldersOnTheWay) {
  InitViewData();
  FolderView = true;
  TreeMode = true;
  MakeTree({{"/a.txt"}, {"/sub", true}, {"/sub/hidden.txt"}, {"/z.txt"}});
  BuildFolderRowMap();
  ASSERT_EQ(FolderRowCount, 3);
  FindOptions down;
  FindHit hit = SearchRows("hidden", 0, down, true);
  EXPECT_EQ(hit.Row, 2);
  EXPECT_EQ(FolderRowCount, 4);
  // Going up from the end, a collapsed folder's contents are searched first.
  CollapseAllFolders();
  ASSERT_EQ(FolderRowCount, 3);
  FindOptions up;
  up.Down = false;
  hit = SearchRows("hidden", 4, up, true);
  EXPECT_EQ(hit.Row, 2);
  InitViewData();
}

TEST(FindText, NotFoundMessageCutsTheText) {
  EXPECT_EQ(NotFoundMessage("abc"), "'abc' not found!");
  const std::string longText(300, 'x');
  EXPECT_EQ(NotFoundMessage(longText), "'" + std::string(100, 'x') + "' not found!");
  // Cut by characters, never inside one.
  std::string u;
  for (int i = 0; i < 150; ++i) u += "ä";
  std::string want;
  for (int i = 0; i < 100; ++i) want += "ä";
  EXPECT_EQ(NotFoundMessage(u), "'" + want + "' not found!");
}
