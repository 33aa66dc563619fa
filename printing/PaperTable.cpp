/*
 * Maps each paper type to its platform code and portrait size through one table indexed by
 * PaperKind, and finds a type back either from a platform code or from a size rounded to whole
 * millimetres. Table rows mix 0.001 inch and 0.1 mm, so every size comparison converts both sides
 * through WholeMillimetres at the caller's DPI. The last row, at index pCustom, is the fallback
 * for anything unknown.
 */
#include "printing/PaperTable.h"

namespace {

constexpr MeasureUnit E = mmHiEnglish;  // 0.001 inch
constexpr MeasureUnit M = mmLoMetric;   // 0.1 mm

constexpr PaperDimensions kPapers[kPaperTypeCount] = {
    {1, 8500, 11000, E},   {2, 8500, 11000, E},   {3, 11000, 17000, E},  {4, 17000, 11000, E},
    {5, 8500, 14000, E},   {6, 5500, 8500, E},    {7, 7250, 10500, E},   {8, 2970, 4200, M},
    {9, 2100, 2970, M},    {10, 2100, 2970, M},   {11, 1480, 2100, M},   {12, 2500, 3540, M},
    {13, 1820, 2570, M},   {14, 8500, 13000, E},  {15, 2150, 2750, M},   {16, 10000, 14000, E},
    {17, 11000, 17000, E}, {18, 8500, 11000, E},  {19, 3875, 8875, E},   {20, 4125, 9500, E},
    {21, 4500, 10375, E},  {22, 4750, 11000, E},  {23, 5000, 11500, E},  {24, 17000, 22000, E},
    {25, 22000, 34000, E}, {26, 34000, 44000, E}, {27, 1100, 2200, M},   {28, 1620, 2290, M},
    {29, 3240, 4580, M},   {30, 2290, 3240, M},   {31, 1140, 1620, M},   {32, 1140, 2290, M},
    {33, 2500, 3530, M},   {34, 1760, 2500, M},   {35, 1760, 1250, M},   {36, 1100, 2300, M},
    {37, 3875, 7500, E},   {38, 3625, 6500, E},   {39, 14875, 11000, E}, {40, 8500, 12000, E},
    {41, 8500, 13000, E},  {42, 2500, 3530, M},   {43, 1000, 1480, M},   {44, 9000, 11000, E},
    {45, 10000, 11000, E}, {46, 15000, 11000, E}, {47, 2200, 2200, M},   {50, 9275, 12000, E},
    {51, 9275, 15000, E},  {52, 11690, 18000, E}, {53, 9270, 12690, E},  {54, 8275, 11000, E},
    {55, 2100, 2970, M},   {56, 9275, 12000, E},  {57, 2270, 3560, M},   {58, 3050, 4870, M},
    {59, 8500, 12690, E},  {60, 2100, 3300, M},   {61, 1480, 2100, M},   {62, 1820, 2570, M},
    {63, 3220, 4450, M},   {64, 1740, 2350, M},   {65, 2010, 2760, M},   {66, 4200, 5940, M},
    {67, 2970, 4200, M},   {68, 3220, 4450, M},   {256, 0, 0, mmPixel}};

}  // namespace

const PaperDimensions& PaperSizeOf(PaperKind type) {
  // A negative or too large value, as from a cast, gets the pCustom row instead of reading past
  // the table.
  if (type < 0 || type >= kPaperTypeCount) return kPapers[pCustom];
  return kPapers[type];
}

PaperKind PaperTypeOfCode(int code) {
  // The search stops before pCustom, so the fallback row's code never matches and an unknown code
  // still gives pCustom.
  for (int i = 0; i < pCustom; ++i)
    if (kPapers[i].Code == code) return static_cast<PaperKind>(i);
  return pCustom;
}

int WholeMillimetres(int value, MeasureUnit units, int dpi) {
  const int hiMetric = ConvertUnits(value, dpi, units, mmHiMetric);
  // Adding or subtracting 50 before the truncating division rounds half away from zero. E.g. 2100
  // in 0.1 mm gives 21000, which rounds to 210; 21050 gives 211 and -21050 gives -211.
  return (hiMetric >= 0 ? hiMetric + 50 : hiMetric - 50) / 100;
}

PaperKind FindPaperType(int width, int height, MeasureUnit units, int dpi) {
  const int w = WholeMillimetres(width, units, dpi);
  const int h = WholeMillimetres(height, units, dpi);
  // The loop compares only in portrait order and stops before the 0 x 0 pCustom row. When rows
  // share a size, as the first two do, the lower index wins.
  for (int i = 0; i < pCustom; ++i) {
    const PaperDimensions& p = kPapers[i];
    if (WholeMillimetres(p.Width, p.Units, dpi) == w &&
        WholeMillimetres(p.Height, p.Units, dpi) == h)
      return static_cast<PaperKind>(i);
  }
  return pCustom;
}
