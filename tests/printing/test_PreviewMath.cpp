#include <gtest/gtest.h>

#include "printing/Grayscale.h"
#include "printing/PageSetup.h"
#include "printing/PaperTable.h"
#include "printing/PreviewUnits.h"
#include "printing/ZoomMath.h"

TEST(PreviewUnits, ConversionsRoundTruncateOrPassThrough) {
  struct Case {
    int value, dpi;
    MeasureUnit in, out;
    int want;
  } cases[] = {
      {15, 96, mmHiMetric, mmLoMetric, 1},    // exact step back truncates
      {-15, 96, mmHiMetric, mmLoMetric, -1},  // toward zero
      {15, 96, mmLoMetric, mmHiMetric, 150},
      {3, 96, mmPoints, mmTWIPS, 60},
      {59, 96, mmTWIPS, mmPoints, 2},
      {2100, 96, mmLoMetric, mmPixel, 794},  // 210 mm at 96 dpi = 793.7
      {96, 96, mmPixel, mmLoEnglish, 100},
      {8500, 96, mmHiEnglish, mmHiMetric, 21590},
      {1, 96, mmLoMetric, mmHiEnglish, 4},  // 3.937
      {5, 2, mmPixel, mmLoEnglish, 250},
      {1, 96, mmPoints, mmPixel, 1},  // 1.333
      {77, 96, mmPixel, mmPixel, 77},
      {77, 96, static_cast<MeasureUnit>(42), mmPixel, 77},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertUnits(c.value, c.dpi, c.in, c.out), c.want)
        << c.value << " " << c.in << "->" << c.out;
  // Ties go to the even neighbour: 1 pixel at 200 dpi in 0.01 inch is 0.5.
  EXPECT_EQ(ConvertUnits(1, 200, mmPixel, mmLoEnglish), 0);
  EXPECT_EQ(ConvertUnits(3, 200, mmPixel, mmLoEnglish), 2);
  // Large values do not overflow.
  EXPECT_EQ(ConvertUnits(2000000, 96, mmHiMetric, mmTWIPS), 1133858);
}

TEST(PaperTable, MatchesWholeMillimetresFirstRowWins) {
  EXPECT_EQ(FindPaperType(2100, 2970, mmLoMetric, 96), pA4);
  EXPECT_EQ(FindPaperType(21000, 29700, mmHiMetric, 96), pA4);
  EXPECT_EQ(FindPaperType(8268, 11693, mmHiEnglish, 96), pA4);  // 210.0 x 297.0 mm
  EXPECT_EQ(FindPaperType(8500, 11000, mmHiEnglish, 96), pLetter);
  EXPECT_EQ(FindPaperType(2970, 2100, mmLoMetric, 96), pCustom);  // no row is A4 on its side
  EXPECT_EQ(FindPaperType(1760, 1250, mmLoMetric, 96), pEnvB6);
  EXPECT_EQ(FindPaperType(1234, 567, mmLoMetric, 96), pCustom);
  EXPECT_EQ(PaperSizeOf(pA2).Code, 66);
  EXPECT_EQ(PaperSizeOf(pA3ExtraTransverse).Code, 68);
  EXPECT_EQ(PaperSizeOf(pCustom).Code, 256);
  EXPECT_EQ(PaperTypeOfCode(50), pLetterExtra);
  EXPECT_EQ(PaperTypeOfCode(48), pCustom);
}

TEST(ZoomMath, FitStatesFollowTheWindowShape) {
  const QSize a4(794, 1123);  // A4 at 96 dpi
  const SheetGeometry frame{5, 5};
  // Wide window: whole page fits the height.
  PaperViewSize wide = GetPaperViewSize(zsZoomToFit, 100, {1000, 600}, a4, frame);
  EXPECT_EQ(wide.Sheet.height(), 600);
  EXPECT_EQ(wide.Zoom, 53);  // 595 * 100 / 1123 = 52.98
  // Tall narrow window: fits the width.
  PaperViewSize tall = GetPaperViewSize(zsZoomToFit, 100, {300, 1000}, a4, frame);
  EXPECT_EQ(tall.Sheet.width(), 300);
  EXPECT_EQ(tall.Sheet.height(), 5 + MulDiv(295, 1123, 794));
  // Other zoom scales the page.
  PaperViewSize other = GetPaperViewSize(zsZoomOther, 50, {300, 300}, a4, frame);
  EXPECT_EQ(other.Sheet, QSize(397 + 5, 562 + 5));
  EXPECT_EQ(other.Zoom, 50);
}

TEST(ZoomMath, ScrollBarTakesRoomAndTheOtherDirectionIsTestedAgain) {
  const QSize page(800, 1000);
  const SheetGeometry frame{0, 0};
  // Fit to width in a short area: vertical scrolling; the bar narrows the sheet.
  PaperLayout l = LayoutPaperView(zsZoomToWidth, 100, {500, 300}, page, frame, 16, 16);
  EXPECT_TRUE(l.ScrollV);
  EXPECT_FALSE(l.ScrollH);
  EXPECT_EQ(l.Sheet.width(), 484);
  // 100 % in a small area: both bars.
  l = LayoutPaperView(zsZoomOther, 100, {500, 300}, page, frame, 16, 16);
  EXPECT_TRUE(l.ScrollH && l.ScrollV);
  // A sheet just wider than the area gets a horizontal bar, which makes it need the vertical one
  // too.
  l = LayoutPaperView(zsZoomOther, 50, {399, 505}, page, frame, 16, 16);
  EXPECT_TRUE(l.ScrollH);
  EXPECT_TRUE(l.ScrollV);
}

TEST(ZoomMath, ZoomToRectangleClampAndCycle) {
  EXPECT_EQ(ZoomForRect({400, 300}, QRect(0, 0, 200, 100), {0, 0}), 200);
  EXPECT_EQ(ZoomForRect({400, 300}, QRect(0, 0, 200, 300), {0, 0}), 100);
  EXPECT_EQ(ClampZoom(5, 10, 1000), 10);
  EXPECT_EQ(ClampZoom(5000, 10, 1000), 1000);
  EXPECT_EQ(SheetOffset(500, 300, false, 0), 100);
  EXPECT_EQ(SheetOffset(500, 300, true, 0), 0);
  EXPECT_EQ(PositionFromPercent(ScrollPercent(150, 300), 600), 300);
  // The hint names what the next click selects, around the whole cycle.
  EXPECT_EQ(ZoomCycleFor(zsZoomOther, 80).Next, ziActualSize);
  EXPECT_EQ(ZoomCycleFor(zsZoomOther, 80).Checked, ziNone);
  EXPECT_EQ(ZoomCycleFor(zsZoomOther, 100).Next, ziPageWidth);
  EXPECT_STREQ(ZoomCycleFor(zsZoomOther, 100).Hint, "Zoom to page width");
  EXPECT_EQ(ZoomCycleFor(zsZoomToWidth, 1).Next, ziPageHeight);
  EXPECT_EQ(ZoomCycleFor(zsZoomToHeight, 1).Next, ziWholePage);
  EXPECT_STREQ(ZoomCycleFor(zsZoomToFit, 1).Hint, "Zoom to actual size");
  EXPECT_EQ(ThumbnailStripWidth(1123, 10, true, 17), 112 + 17 + 15);
}

TEST(Grayscale, WhiteAndBlackStayAtNeutralSettingsAndSettingsShift) {
  EXPECT_EQ(GrayLevel(qRgb(255, 255, 255), 0, 0), 255);
  EXPECT_EQ(GrayLevel(qRgb(0, 0, 0), 0, 0), 0);
  EXPECT_EQ(GrayLevel(qRgb(255, 0, 0), 0, 0), 76);
  EXPECT_EQ(GrayLevel(qRgb(0, 0, 0), 100, 0), 255);
  EXPECT_EQ(GrayLevel(qRgb(255, 255, 255), -100, 0), 0);
  EXPECT_EQ(GrayLevel(qRgb(200, 200, 200), 0, -100), 128);
  QImage img(2, 1, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(0, 255, 0));
  img.setPixel(1, 0, qRgb(10, 20, 30));
  ConvertToGrayscale(img, 0, 0, qRgb(10, 20, 30));
  EXPECT_EQ(img.pixel(0, 0), qRgb(150, 150, 150));
  EXPECT_EQ(img.pixel(1, 0), qRgb(10, 20, 30));
}

TEST(PageSetup, MarginsRaisedToMinimumsAndBodyInUnits) {
  PageSetupData d;
  SetupPageData(d, true, 2, 5, 9, 1);
  EXPECT_EQ(d.PageWidth, 29700);
  EXPECT_EQ(d.PageHeight, 21000);
  RaiseToMinimumMargins(d);
  EXPECT_EQ(d.MarginLeft, 400);
  EXPECT_EQ(d.MarginTop, 1200);
  EXPECT_EQ(d.MarginRight, 900);
  EXPECT_EQ(d.MarginBottom, 400);
  const QRect body = PageBodyRect(2970, 2100, d, mmLoMetric);
  EXPECT_EQ(body.left(), 40);
  EXPECT_EQ(body.top(), 120);
  EXPECT_EQ(body.left() + body.width(), 2970 - 90);
  EXPECT_EQ(body.top() + body.height(), 2100 - 40);
  d.MarginLeft = 400000;  // margins past the paper still leave a body
  EXPECT_GE(PageBodyRect(2970, 2100, d, mmLoMetric).width(), 1);
}
