/*
 * Computes one gray level per pixel from integer luminance weights that sum to 100, then rewrites
 * a 32-bit image in place. Each pixel keeps its alpha, and pixels whose RGB matches the
 * transparent colour are skipped.
 */
#include "printing/Grayscale.h"

#include <algorithm>

int GrayLevel(QRgb rgb, int brightness, int contrast) {
  // With brightness 0 and contrast 0 the offset is (0 - 12800) / 100 + 128 = 0, and the level is y
  // / 100, so white gives 25500 / 100 = 255.
  const int offset = (brightness * 255 - (contrast + 100) * 128) / 100 + 128;
  const int y = 30 * qRed(rgb) + 59 * qGreen(rgb) + 11 * qBlue(rgb);
  return std::clamp(y * (contrast + 100) / 10000 + offset, 0, 255);
}

void ConvertToGrayscale(QImage& image, int brightness, int contrast,
                        std::optional<QRgb> transparent) {
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off on both sides, so the key matches whatever alpha a pixel has.
  const QRgb keep = transparent ? (*transparent & 0xFFFFFF) : 0;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = line[x];
      if (transparent && (px & 0xFFFFFF) == keep) continue;
      const int g = GrayLevel(px, brightness, contrast);
      line[x] = qRgba(g, g, g, qAlpha(px));
    }
  }
}
