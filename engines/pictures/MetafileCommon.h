// Pieces shared by the WMF and EMF players.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <cstdint>

#include "engines/pictures/MetafileBytes.h"
#include "engines/pictures/MetafileDevice.h"
#include "engines/pictures/MetafileDib.h"

// A COLORREF: 0x00BBGGRR.
inline QColor MfColor(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// 8-bit text of a metafile, taken as Windows-1252; stops at the first NUL.
QString MfAnsiText(MfBytes bytes);

// UTF-16LE text of count units; stops at the first NUL.
QString MfWideText(MfBytes bytes, std::size_t count);

// Draws the part (x, y, w, h) of a decoded DIB, in the DIB's own coordinates
// (y from the bottom for a bottom-up DIB), into dest.
void MfBlitDib(MetafileDevice& dc, const QRectF& dest, const DibResult& dib, double x, double y,
               double w, double h, std::uint32_t rop);
