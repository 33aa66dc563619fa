/*
 * Sends a file to the WMF or EMF player and holds the helpers they share: sizing and allocating
 * the picture, decoding ANSI and UTF-16 text, and blitting a decoded DIB with its row order taken
 * into account.
 */
#include "engines/pictures/MetafilePlayer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cmath>

#include "engines/pictures/MetafileBytes.h"
#include "engines/pictures/MetafileCommon.h"

MetafilePlayResult MetafileFailure(std::string message) {
  MetafilePlayResult r;
  r.Message = std::move(message);
  return r;
}

// Converts to pixels at 96 per inch, rounded and clamped to 1..1e9; 2880 units at 1440 per inch
// give 192.
QSize MetafilePictureSize(double width, double height, double unitsPerInch) {
  auto pixels = [&](double v) {
    const double p = std::round(std::fabs(v) * 96.0 / unitsPerInch);
    return p < 1 ? 1 : p > 1e9 ? 1e9 : p;
  };
  return QSize(static_cast<int>(pixels(width)), static_cast<int>(pixels(height)));
}

MetafilePlayResult NewMetafilePicture(QSize size, std::uint64_t maxImageBytes) {
  if (size.width() <= 0 || size.height() <= 0) return MetafileFailure("Empty metafile picture");
  // The bound is checked before allocating, and a null image from either the bound or a failed
  // allocation sets TooLarge.
  const std::uint64_t bytes = std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4;
  MetafilePlayResult r;
  if (bytes <= maxImageBytes) r.Image = QImage(size, QImage::Format_RGB32);
  if (r.Image.isNull()) {
    r = MetafileFailure("Unable to create TBitmap buffer");
    r.TooLarge = true;
    return r;
  }
  r.Image.fill(Qt::white);
  return r;
}

bool MetafileCanDrawText() {
  // Only a QGuiApplication instance counts; a bare QCoreApplication gives false.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool LooksLikeEmf(const QByteArray& data) {
  const MfBytes b(reinterpret_cast<const unsigned char*>(data.constData()),
                  static_cast<std::size_t>(data.size()));
  return b.U32(0) == 1 && b.U32(40) == 0x464D4520;  // EMR_HEADER and " EMF"
}

MetafilePlayResult PlayMetafile(const QByteArray& data, std::uint64_t maxImageBytes) {
  // Anything that does not match the EMF header goes to the WMF player, which rejects it when its
  // own header does not fit.
  return LooksLikeEmf(data) ? PlayEmf(data, maxImageBytes) : PlayWmf(data, maxImageBytes);
}

// ---- Shared pieces -------------------------------------------------------------

QString MfAnsiText(MfBytes bytes) {
  // Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five bytes it
  // leaves undefined keep their Latin-1 code points.
  static const char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString s;
  s.reserve(static_cast<qsizetype>(bytes.Size()));
  // Stops at the first zero byte or at the end of bytes.
  for (std::size_t i = 0; i < bytes.Size(); ++i) {
    const unsigned char b = bytes.U8(i);
    if (b == 0) break;
    s.append(b >= 0x80 && b < 0xA0 ? QChar(k80[b - 0x80]) : QChar(b));
  }
  return s;
}

QString MfWideText(MfBytes bytes, std::size_t count) {
  QString s;
  // Stops after count units, at a zero unit, or where bytes end.
  for (std::size_t i = 0; i < count && bytes.Has(2 * i, 2); ++i) {
    const std::uint16_t u = bytes.U16(2 * i);
    if (u == 0) break;
    s.append(QChar(u));
  }
  return s;
}

void MfBlitDib(MetafileDevice& dc, const QRectF& dest, const DibResult& dib, double x, double y,
               double w, double h, std::uint32_t rop) {
  // Negative source sizes turn positive from the other corner: x=10, w=-4 becomes x=6, w=4.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  // In bottom-up files y counts from the last row, so on a 100-row image y=10, h=20 gives top 70.
  const double top = dib.BottomUp ? dib.Image.height() - y - h : y;
  dc.StretchBlt(dest, dib.Image, QRectF(x, top, w, h), rop);
}
