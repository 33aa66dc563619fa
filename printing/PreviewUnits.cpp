/*
 * Converts lengths between pixel, metric, English, twip and point units. Pairs within one system
 * that differ by a whole factor convert directly; every other pair goes through units per inch in
 * floating point, with pixels tied to the caller's DPI. MulDiv is the rounded integer scaling used
 * by the zoom code.
 */
#include "printing/PreviewUnits.h"

#include <cmath>
#include <cstdlib>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  std::int64_t q = p / c;
  std::int64_t r = p % c;
  // The quotient truncates toward zero; a remainder of at least half of c moves it one step
  // further from zero. E.g. 7 * 1 / 2 gives 3 r 1, rounded to 4; -7 * 1 / 2 gives -4.
  if (2 * std::llabs(r) >= std::llabs(static_cast<std::int64_t>(c)))
    q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

int UnitsPerInch(MeasureUnit Units, int DPI) {
  switch (Units) {
    case mmPixel:
      return DPI;
    case mmLoMetric:
      return 254;
    case mmHiMetric:
      return 2540;
    case mmLoEnglish:
      return 100;
    case mmHiEnglish:
      return 1000;
    case mmTWIPS:
      return 1440;
    case mmPoints:
      return 72;
  }
  // For a value outside the enum, 0 makes ConvertUnits return its input unchanged.
  return 0;
}

namespace {

bool Valid(MeasureUnit u) { return u >= mmPixel && u <= mmPoints; }

// The pairs that convert by a whole factor: (from, to, factor).
bool ExactStep(MeasureUnit in, MeasureUnit out, int value, int& result) {
  struct Step {
    MeasureUnit small, big;
    int factor;
  };
  static constexpr Step kSteps[] = {
      {mmHiMetric, mmLoMetric, 10}, {mmHiEnglish, mmLoEnglish, 10}, {mmTWIPS, mmPoints, 20}};
  for (const Step& s : kSteps) {
    if (in == s.big && out == s.small) {
      // Big to small multiplies exactly; small to big truncates, so 19 in mmHiMetric becomes 1 in
      // mmLoMetric, not 2.
      result = value * s.factor;
      return true;
    }
    if (in == s.small && out == s.big) {
      result = value / s.factor;
      return true;
    }
  }
  return false;
}

}  // namespace

int ConvertUnits(int Value, int DPI, MeasureUnit InUnits, MeasureUnit OutUnits) {
  if (InUnits == OutUnits || !Valid(InUnits) || !Valid(OutUnits)) return Value;
  int exact = 0;
  if (ExactStep(InUnits, OutUnits, Value, exact)) return exact;
  const int inPer = UnitsPerInch(InUnits, DPI);
  const int outPer = UnitsPerInch(OutUnits, DPI);
  // Also catches a zero or negative DPI for mmPixel, which would otherwise divide by zero.
  if (inPer <= 0 || outPer <= 0) return Value;
  // E.g. 1000 in mmHiEnglish gives 1000 * 2540 / 1000 = 2540 in mmHiMetric.
  const double q = static_cast<double>(Value) * outPer / inPer;
  return static_cast<int>(std::nearbyint(q));  // default rounding mode: ties to even
}
