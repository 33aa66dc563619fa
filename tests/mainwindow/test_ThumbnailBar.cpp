#include <gtest/gtest.h>

#include <cmath>

#include "mainwindow/ThumbnailBar.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF;

// A bar of 502 pixels (bar height 500) and 22 wide.
ThumbnailBar Bar(std::function<std::uint32_t(int)> colour = {}) {
  ThumbnailBar bar;
  bar.SetPanelSize(22, 502);
  bar.SetColors(0xFFFFFF, 0x808080);
  bar.GetColor = std::move(colour);
  return bar;
}

bool IsRed(const QImage& image, int y) { return image.pixel(10, y) == qRgb(0xFF, 0, 0); }

}  // namespace

TEST(ThumbnailBar, FewRowsGetWholePixelsAndAThumb) {
  ThumbnailBar bar = Bar([](int row) { return row == 10 ? kRed : 0u; });
  bar.Rebuild(50, 20, 16);
  EXPECT_DOUBLE_EQ(bar.Scale, 10.0);
  EXPECT_EQ(bar.PixelsPerRowInt, 10);
  EXPECT_EQ(bar.ThumbHeight, 200);
  // Row 10 covers pixel rows 100..110 and nothing else.
  EXPECT_EQ(bar.Colors[99], 0u);
  EXPECT_EQ(bar.Colors[100], kRed);
  EXPECT_EQ(bar.Colors[110], kRed);
  EXPECT_EQ(bar.Colors[111], 0u);
  // A row height at most the scale: the scale becomes the row height and no thumb.
  bar.Rebuild(50, 20, 8);
  EXPECT_DOUBLE_EQ(bar.Scale, 8.0);
  EXPECT_FALSE(bar.HasThumb());
}

TEST(ThumbnailBar, ManyRowsKeepAThumbOfEightPixels) {
  ThumbnailBar bar = Bar();
  bar.Rebuild(100000, 30, 16);
  EXPECT_EQ(bar.ThumbHeight, 8);
  EXPECT_EQ(bar.PixelsPerRowInt, 0);
  EXPECT_EQ(bar.RowsPerPixel(), 201);
}

TEST(ThumbnailBar, MarksPaintAtTheirHeightsAndTheLastRowStaysVisible) {
  // Rows 0, 250 and 999 of 1000 differ on a 500-pixel bar: half a pixel per row.
  ThumbnailBar bar = Bar([](int row) { return row == 0 || row == 250 || row == 999 ? kRed : 0u; });
  bar.Rebuild(1000, 40, 16);
  bar.Paint(-1);
  const QImage& image = bar.Image;
  ASSERT_EQ(image.height(), 502);
  EXPECT_TRUE(IsRed(image, 1));  // row 0 below the frame line
  EXPECT_FALSE(IsRed(image, 2));
  EXPECT_TRUE(IsRed(image, 125));
  EXPECT_FALSE(IsRed(image, 60));
  EXPECT_FALSE(IsRed(image, 200));
  EXPECT_TRUE(IsRed(image, 500));  // row 999 at 999 x 0.5 = 499.5, rounded to even 500
  // The frame: grey along the top and the right edge.
  EXPECT_EQ(image.pixel(5, 0), qRgb(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixel(21, 300), qRgb(0x80, 0x80, 0x80));
}

TEST(ThumbnailBar, ThumbFollowsTheTopRowAndTheGripStaysUnderTheMouse) {
  ThumbnailBar bar = Bar();
  bar.Rebuild(1000, 100, 16);  // scale 0.5, thumb 50 pixels
  bar.Paint(200);
  EXPECT_EQ(bar.ThumbTop, 101);
  EXPECT_EQ(bar.ThumbBottom, 152);
  // Inside the thumb the lighter thumb colour fills the bar.
  EXPECT_EQ(bar.Image.pixel(10, 120), qRgb(0x80, 0x80, 0x80));
  EXPECT_EQ(bar.Image.pixel(10, 300), qRgb(0xFF, 0xFF, 0xFF));
  // Grabbing the thumb's middle at y 126 and dragging by 20 pixels moves 40 rows.
  EXPECT_EQ(bar.RowAtY(126, false), 200);
  EXPECT_EQ(bar.GrabOffset, 25);
  EXPECT_EQ(bar.RowAtY(146, true), 240);
  // A click below the thumb centres it there; the row stays within range.
  EXPECT_EQ(bar.RowAtY(501, false), 900);
  // At the thumb's bottom edge near the end it cannot leave the bar.
  bar.Paint(900);
  EXPECT_LE(bar.ThumbBottom, bar.BarHeight + 3);
}

TEST(ThumbnailBar, DifferencesInTheFirstRowsOfALongViewShow) {
  // 100000 rows on 500 pixels: the first hundred rows round to pixel row 0.
  ThumbnailBar bar = Bar([](int row) { return row == 40 ? kRed : 0u; });
  bar.Rebuild(100000, 30, 16);
  bar.Paint(-1);
  EXPECT_TRUE(IsRed(bar.Image, 1));
}

TEST(ThumbnailBar, MarkedRowNearFindsTheStripeUnderTheClick) {
  // 76 rows: the last rows' stripes lie below any thumb-centred top row.
  ThumbnailBar few = Bar([](int row) { return row == 74 ? kRed : 0u; });
  few.Rebuild(76, 30, 16);
  const int y = static_cast<int>(std::nearbyint(74 * few.Scale)) + 1;
  EXPECT_EQ(few.MarkedRowNear(y), 74);
  EXPECT_EQ(few.MarkedRowNear(few.BarHeight + 1), 74);
  EXPECT_EQ(few.MarkedRowNear(10), -1);  // nothing near the top
  // 100000 rows: a pixel stands for 200 rows; the last row is found at the bottom.
  ThumbnailBar many = Bar([](int row) { return row == 99999 || row == 50000 ? kRed : 0u; });
  many.Rebuild(100000, 30, 16);
  EXPECT_EQ(many.MarkedRowNear(many.BarHeight + 1), 99999);
  EXPECT_EQ(many.MarkedRowNear(250), 50000);
  EXPECT_EQ(many.MarkedRowNear(252), 50000);
  // The nearer of two marks wins.
  ThumbnailBar two = Bar([](int row) { return row == 20 || row == 26 ? kRed : 0u; });
  two.Rebuild(50, 20, 16);  // 10 pixels per row
  EXPECT_EQ(two.MarkedRowNear(245), 26);
  EXPECT_EQ(two.MarkedRowNear(215), 20);
}

TEST(ThumbnailBar, DegenerateSizesStaySafe) {
  ThumbnailBar bar;
  bar.SetPanelSize(22, 1);  // no room for a bar
  bar.Rebuild(100, 10, 16);
  EXPECT_EQ(bar.RowAtY(50, false), 0);
  bar.SetPanelSize(22, 100);
  bar.Rebuild(0, 10, 16);
  bar.Paint(0);
  EXPECT_EQ(bar.ThumbTop, -1);
}
