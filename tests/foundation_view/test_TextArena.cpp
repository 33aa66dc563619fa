#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/view/CompactLines.h"
#include "foundation/view/TextArena.h"

namespace {

// A side read again puts its texts where the texts read before stood, first
// block first, and the texts handed over with TakeText stay where they are.
TEST(TextArena, ReusedRoomTakesTheNextTexts) {
  TextArena before;
  std::vector<const char*> starts;  // of its blocks
  const char* end = nullptr;
  for (int i = 0; i < 200000; ++i) {
    const std::string_view t = before.Add("text number " + std::to_string(i));
    if (t.data() != end) starts.push_back(t.data());
    end = t.data() + t.size();
  }
  ASSERT_GT(starts.size(), 4u);
  CompactLines lines;
  lines.Restart(std::move(before));
  lines.Add("again");
  EXPECT_EQ(lines[0].data(), starts[0]);  // the first block serves first
  for (int i = 1; i < 100; ++i) lines.Add(std::string(500, static_cast<char>('a' + i % 26)));
  lines.Add(std::string(std::size_t{20} << 20, 'L'));  // larger than any block there was
  const std::string_view last = lines[100];
  TextArena taken = lines.TakeText();
  EXPECT_EQ(last.size(), std::size_t{20} << 20);
  EXPECT_EQ(last.back(), 'L');
  // Room again after the texts given away: a fresh block, nothing reused.
  lines.Restart();
  lines.Add("fresh");
  EXPECT_EQ(lines[0], "fresh");
  EXPECT_NE(lines[0].data(), starts[0]);

  // Moved arenas keep their texts, and the one moved from is empty.
  TextArena moved = std::move(taken);
  EXPECT_EQ(taken.Add("own"), "own");
  EXPECT_EQ(moved.Add("more"), "more");
  EXPECT_EQ(last.back(), 'L');
}

}  // namespace
