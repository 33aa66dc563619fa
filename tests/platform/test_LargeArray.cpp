#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/LargeArray.h"

// Tables built on these blocks rely on fresh memory being zero (an empty hash
// slot is all zero bits) and on a moved-from array owning nothing.
TEST(LargeArrayTest, FreshValuesAreZeroAndMovesHandOverTheMemory) {
  for (bool populate : {false, true}) {
    LargeArray<std::uint64_t> a(300000, populate);  // more than one page
    ASSERT_EQ(a.size(), 300000u);
    ASSERT_NE(a.data(), nullptr);
    for (std::size_t i = 0; i < a.size(); i += 511) EXPECT_EQ(a[i], 0u) << i;
    a[0] = 1;
    a[a.size() - 1] = 2;

    LargeArray<std::uint64_t> b(std::move(a));
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(b[0], 1u);
    EXPECT_EQ(b[b.size() - 1], 2u);

    LargeArray<std::uint64_t> c(4);
    c = std::move(b);
    EXPECT_EQ(c.size(), 300000u);
    EXPECT_EQ(c[0], 1u);
    EXPECT_EQ(b.size(), 0u);
  }
  LargeArray<int> none(0);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.data(), nullptr);
}
