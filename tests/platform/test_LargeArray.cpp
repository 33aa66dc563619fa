#include <gtest/gtest.h>

#include <algorithm>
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

// An index grown in place keeps every value it held, and the values it gains
// are 0, however far it grows (the kernel may move the pages), from nothing,
// from a populated block, and not below its present size.
TEST(LargeArrayTest, GrowingKeepsTheValuesAndAddsZeros) {
  struct Case {
    std::size_t From, To;
    bool Populate;
  };
  const Case cases[] = {{0, 4096, false},       {4096, 8192, false}, {1000, 3'000'000, false},
                        {300000, 600001, true}, {5, 5, false},       {700, 10, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.From << " -> " << k.To);
    LargeArray<std::uint64_t> a(k.From, k.Populate);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = i * 7 + 1;
    a.Grow(k.To);
    ASSERT_EQ(a.size(), std::max(k.From, k.To));
    for (std::size_t i = 0; i < k.From; ++i) ASSERT_EQ(a[i], i * 7 + 1) << i;
    for (std::size_t i = k.From; i < a.size(); ++i) ASSERT_EQ(a[i], 0u) << i;
    if (a.size() > 0) a[a.size() - 1] = 9;  // the whole range can be written
  }
}
