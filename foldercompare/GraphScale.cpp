#include "foldercompare/GraphScale.h"

#include <cmath>
#include <initializer_list>

namespace {

// The smallest of 1, 2, 5 times a power of ten at or above value (> 0).
double NiceCeil(double value) {
  double power = std::pow(10.0, std::floor(std::log10(value)));
  for (;;) {
    for (double m : {1.0, 2.0, 5.0})
      // The tolerance keeps 5 from becoming 10 through rounding of the power.
      if (m * power >= value * (1 - 1e-6)) return m * power;
    power *= 10;
  }
}

}  // namespace

float GraphScaleTop(float value) {
  if (!(value > 0) || !std::isfinite(value)) return 1.1f;
  return static_cast<float>(NiceCeil(value) * 1.1);
}

float GraphGridStep(float baseStep, float pixelsPerUnit, float minPixels) {
  if (!(baseStep > 0) || !(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return baseStep;
  const double wanted = static_cast<double>(minPixels) / pixelsPerUnit;
  if (baseStep >= wanted) return baseStep;
  return static_cast<float>(baseStep * NiceCeil(wanted / baseStep));
}
