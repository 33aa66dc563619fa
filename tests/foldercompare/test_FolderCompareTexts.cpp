/*
 * Checks the user-facing texts for the compare settings: the hint for each content level, the
 * error-count sentence in singular and plural, and the show or hide hint for the "More Filters"
 * page with the filter state.
 */
#include <gtest/gtest.h>

#include "foldercompare/FolderCompareTexts.h"

TEST(FolderCompareTexts, ContentLevelHints) {
  EXPECT_EQ(ContentLevelHint(0, false, false),
            "Compare no file content (only size will be compared)");
  EXPECT_EQ(ContentLevelHint(0, true, true),
            "Compare no file content (only size + date + some attributes will be compared)");
  EXPECT_EQ(ContentLevelHint(5, false, false),
            "Compare only 10% of file content (evenly distributed over the whole file)");
  EXPECT_EQ(ContentLevelHint(8, false, false), "Compare the complete file content");
  // Levels 9 and -1 are both outside the known range and get the same fallback text.
  EXPECT_EQ(ContentLevelHint(9, false, false), "unknown!");
  EXPECT_EQ(ContentLevelHint(-1, false, false), "unknown!");
}

TEST(FolderCompareTexts, ErrorsAndFilterHint) {
  EXPECT_EQ(ErrorCountText(0), "");
  EXPECT_EQ(ErrorCountText(1), "1 non-recoverable file error occurred!");
  EXPECT_EQ(ErrorCountText(12), "12 non-recoverable file errors occurred!");
  EXPECT_EQ(MoreFiltersHint(false, fsActive),
            " Show \"More Filters\" page \n > Some filters are active! <");
  EXPECT_EQ(MoreFiltersHint(true, fsNone),
            " Hide \"More Filters\" page \n > No filters are active! <");
}
