// Reading painted pixels in the window tests: colour distance and how many
// pixels of an area are near a colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

inline int Distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// Pixels of rect whose colour lies within tol of colour.
inline int CountNear(const QImage& image, const QRect& rect, const QColor& colour, int tol = 24) {
  int n = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Distance(image.pixelColor(x, y), colour) <= tol) ++n;
  return n;
}
