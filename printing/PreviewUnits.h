// Length units of the print preview and the conversions between them.
#pragma once

#include <cstdint>

enum MeasureUnit : int {
  mmPixel,      // device pixels
  mmLoMetric,   // 0.1 mm
  mmHiMetric,   // 0.01 mm
  mmLoEnglish,  // 0.01 inch
  mmHiEnglish,  // 0.001 inch
  mmTWIPS,      // 1/1440 inch
  mmPoints      // 1/72 inch
};

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Value converted from InUnits to OutUnits, DPI standing for mmPixel.
// Rounded to the nearest (ties to even); the exact decimal and point/twip
// steps multiply, their reverse truncates toward zero.
int ConvertUnits(int Value, int DPI, MeasureUnit InUnits, MeasureUnit OutUnits);

// Units per inch of a unit (DPI for mmPixel).
int UnitsPerInch(MeasureUnit Units, int DPI);
