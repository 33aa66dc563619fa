// The page-setup values that the print window keeps between dialogs: paper
// size and margins in 0.01 mm, and the page body they leave.
#pragma once

#include <QRect>

#include "printing/PreviewUnits.h"

struct PageSetupData {
  int PageWidth = 21000;  // 0.01 mm
  int PageHeight = 29700;
  int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  int MinMarginLeft = 400, MinMarginTop = 1200, MinMarginRight = 500, MinMarginBottom = 400;
};

// A4 in the orientation, the margins from the settings (in mm).
void SetupPageData(PageSetupData& data, bool landscape, int leftMm, int topMm, int rightMm,
                   int bottomMm);

// Margins below the minimums are raised to them.
void RaiseToMinimumMargins(PageSetupData& data);

// The page body: (0, 0, paperWidth, paperHeight) in `units` with each side
// moved in by its margin. Never empty: a margin sum past the paper keeps one unit.
QRect PageBodyRect(int paperWidth, int paperHeight, const PageSetupData& data, MeasureUnit units);
