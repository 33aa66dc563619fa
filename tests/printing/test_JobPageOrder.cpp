/*
 * Checks how JobPageOrder expands a picked page list into the printed sequence: collated copies
 * repeat the whole list, uncollated ones repeat each page in place, reverse flips the list before
 * copying, a copy count of 0 counts as one, and listed order is kept rather than sorted.
 */
#include <gtest/gtest.h>

#include "printing/JobPageOrder.h"

TEST(JobPageOrder, CopiesCollationAndReverse) {
  struct Case {
    const char* name;
    std::vector<int> pages;
    int copies;
    bool collate, reverse;
    std::vector<int> expected;
  } cases[] = {
      {"one copy", {1, 2, 3}, 1, true, false, {1, 2, 3}},
      {"no copies asked is one", {2, 5}, 0, false, false, {2, 5}},
      {"collated sets", {1, 2, 3}, 2, true, false, {1, 2, 3, 1, 2, 3}},
      {"uncollated", {1, 2, 3}, 2, false, false, {1, 1, 2, 2, 3, 3}},
      {"reverse", {1, 2, 3}, 1, true, true, {3, 2, 1}},
      {"reverse collated", {4, 7}, 3, true, true, {7, 4, 7, 4, 7, 4}},
      {"reverse uncollated", {4, 7}, 2, false, true, {7, 7, 4, 4}},
      {"picked pages keep their list order", {3, 1}, 1, true, false, {3, 1}},
      {"nothing listed", {}, 3, true, true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JobPageOrder(c.pages, c.copies, c.collate, c.reverse), c.expected) << c.name;
}
