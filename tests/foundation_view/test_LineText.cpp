#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/view/LineText.h"
#include "foundation/view/TextArena.h"

// A borrowed text reads its arena; every copy owns its bytes, so it stays
// when the arena goes. Replacing a text by a piece of itself keeps the piece.
TEST(LineText, CopiesOwnTheirBytesAndOutliveTheArena) {
  LineText copy, assigned, moved;
  {
    TextArena arena;
    const LineText borrowed = LineText::Borrowed(arena.Add("borrowed line"));
    EXPECT_EQ(borrowed, "borrowed line");
    copy = borrowed;
    LineText constructed(borrowed);
    moved = std::move(constructed);
    assigned = std::string_view(borrowed);
    arena.Clear();  // the borrowed bytes are gone
  }
  for (const LineText* t : {&copy, &assigned, &moved}) EXPECT_EQ(*t, "borrowed line");

  LineText self("a line of its own");
  self = self.view().substr(2, 4);
  EXPECT_EQ(self, "line");
  self = self;
  EXPECT_EQ(self, "line");
  self = std::string();
  EXPECT_TRUE(self.empty());
  EXPECT_EQ(LineText::Borrowed({}).size(), 0u);
}
