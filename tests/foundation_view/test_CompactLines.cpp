#include <gtest/gtest.h>

#include <string>

#include "foundation/view/CompactLines.h"

namespace {

// Room taken ahead keeps the lines already there, serves the lines that
// follow, and more lines than it had room for still go in.
TEST(CompactLines, ReservedRoomKeepsAndTakesLines) {
  CompactLines lines;
  lines.Add("first");
  lines.Add("");
  lines.Reserve(10000);
  lines.Reserve(3);  // less than there is room for: nothing changes
  for (int i = 2; i < 12000; ++i) lines.Add("line " + std::to_string(i));
  ASSERT_EQ(lines.Count(), 12000);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "");
  for (int i = 2; i < 12000; ++i) ASSERT_EQ(lines[i], "line " + std::to_string(i));

  // Texts handed over stay where they were.
  const std::string_view kept = lines[11999];
  const TextArena text = lines.TakeText();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(kept, "line 11999");
  lines.Reserve(-1);
  lines.Add("again");
  EXPECT_EQ(lines[0], "again");
}

}  // namespace
