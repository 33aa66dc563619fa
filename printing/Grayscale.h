// The grayscale filter of the preview and of printing.
#pragma once

#include <QColor>
#include <QImage>
#include <optional>

// Gray level of one colour: luminance scaled by contrast and shifted by
// brightness (both -100..100), clamped to 0..255.
int GrayLevel(QRgb rgb, int brightness, int contrast);

// Turns the image (made 32-bit) gray; pixels of `transparent` keep their colour.
void ConvertToGrayscale(QImage& image, int brightness, int contrast,
                        std::optional<QRgb> transparent = std::nullopt);
