// The performance graph's scale top and grid spacing.
#include <gtest/gtest.h>

#include "foldercompare/GraphScale.h"

TEST(GraphScale, TopHoldsTheValueWithHeadRoom) {
  const struct {
    float value, top;
  } cases[] = {{5, 5.5f}, {4.9f, 5.5f},  {5.01f, 11}, {300, 550}, {0.3f, 0.55f},
               {1, 1.1f}, {8500, 11000}, {0, 1.1f},   {-3, 1.1f}, {1e-3f, 1.1e-3f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(GraphScaleTop(c.value), c.top) << c.value;
    if (c.value > 0) {
      EXPECT_GE(GraphScaleTop(c.value), c.value);
    }
  }
}

TEST(GraphScale, GridLinesKeepTheirLabelsApart) {
  // A plot of 300 pixels for 0..8,550 MiB/s with a base step of 100: a label
  // every 3.5 pixels would be a solid block.
  const float perUnit = 300.0f / 8550.0f;
  const float step = GraphGridStep(100, perUnit, 24);
  EXPECT_GE(step * perUnit, 24.0f);
  EXPECT_FLOAT_EQ(step, 1000);  // the first of 200, 500, 1000 ... far enough apart
  // Room enough: the base step stays.
  EXPECT_FLOAT_EQ(GraphGridStep(1, 30, 24), 1);
  EXPECT_FLOAT_EQ(GraphGridStep(1, 10, 24), 5);
  EXPECT_FLOAT_EQ(GraphGridStep(1, 5, 24), 5);
  EXPECT_FLOAT_EQ(GraphGridStep(1, 4, 24), 10);
  // A degenerate scale keeps the base step rather than looping.
  EXPECT_FLOAT_EQ(GraphGridStep(1, 0, 24), 1);
  EXPECT_FLOAT_EQ(GraphGridStep(0, 10, 24), 0);
}
