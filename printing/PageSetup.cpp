/*
 * Fills page-setup data for A4 in either orientation, raises margins to their minimums and derives
 * the drawable page body. Sizes and margins are kept in 0.01 mm, and only PageBodyRect converts
 * them into display units.
 */
#include "printing/PageSetup.h"

#include <algorithm>

void SetupPageData(PageSetupData& data, bool landscape, int leftMm, int topMm, int rightMm,
                   int bottomMm) {
  // 21000 x 29700 is A4 in 0.01 mm, and landscape swaps the two values.
  data.PageWidth = landscape ? 29700 : 21000;
  data.PageHeight = landscape ? 21000 : 29700;
  data.MarginLeft = leftMm * 100;
  data.MarginTop = topMm * 100;
  data.MarginRight = rightMm * 100;
  data.MarginBottom = bottomMm * 100;
}

void RaiseToMinimumMargins(PageSetupData& data) {
  data.MarginLeft = std::max(data.MarginLeft, data.MinMarginLeft);
  data.MarginTop = std::max(data.MarginTop, data.MinMarginTop);
  data.MarginRight = std::max(data.MarginRight, data.MinMarginRight);
  data.MarginBottom = std::max(data.MarginBottom, data.MinMarginBottom);
}

QRect PageBodyRect(int paperWidth, int paperHeight, const PageSetupData& data, MeasureUnit units) {
  const auto conv = [units](int v) { return ConvertUnits(v, 96, mmHiMetric, units); };
  const int left = conv(data.MarginLeft);
  const int top = conv(data.MarginTop);
  // The max keeps right at least left + 1, so the rect is at least one unit wide; its corners are
  // inclusive, hence the - 1 below. E.g. for paper 2100 wide in mmLoMetric with 1000 margins, left
  // is 100 and right is 2000, giving x 100..1999.
  const int right = std::max(left + 1, paperWidth - conv(data.MarginRight));
  const int bottom = std::max(top + 1, paperHeight - conv(data.MarginBottom));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
