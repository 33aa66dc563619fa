#include "printing/PictureCheck.h"

#include <QPainter>
#include <QPicture>
#include <cstdint>
#include <optional>

namespace {

// Record types of the picture format (as Qt numbers them).
enum : unsigned char {
  kLineSegments = 11,
  kPolyline = 12,
  kPolygon = 13,
  kCubicBezier = 14,
  kDrawTextItem = 21,
  kDrawPoints = 22,
  kDrawPath = 25,
  kBegin = 30,
  kSetFont = 45,
  kSetPen = 46,
  kSetBrush = 47,
  kSetClipRegion = 61,
  kSetClipPath = 62
};

constexpr qint64 kBrushBytes = 1 + 11 + 72;  // style, colour, transform
constexpr qint64 kPathElementBytes = 20;     // type, x, y
constexpr qint64 kPointFBytes = 16;
constexpr qint64 kRectBytes = 16;

// A record's bytes with checked big-endian reads.
struct Data {
  const unsigned char* p;
  qint64 n;
  std::optional<std::uint32_t> U32(qint64 at) const {
    if (at < 0 || at + 4 > n) return std::nullopt;
    return (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
           (std::uint32_t(p[at + 2]) << 8) | std::uint32_t(p[at + 3]);
  }
  // The end of a string at `at` (length in bytes, 0xFFFFFFFF for a null one).
  std::optional<qint64> StringEnd(qint64 at) const {
    const auto len = U32(at);
    if (!len) return std::nullopt;
    const qint64 end = at + 4 + (*len == 0xFFFFFFFFu ? 0 : qint64(*len));
    if (end > n) return std::nullopt;
    return end;
  }
};

bool ListFits(const Data& d, qint64 at, qint64 itemBytes) {
  const auto count = d.U32(at);
  return count && qint64(*count) * itemBytes <= d.n - at - 4;
}

// A brush: only the styles without extra data (solid, patterns, none).
std::optional<qint64> BrushEnd(const Data& d, qint64 at) {
  if (at >= d.n) return std::nullopt;
  const unsigned style = d.p[at];
  if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
      style == Qt::ConicalGradientPattern || style == Qt::TexturePattern)
    return std::nullopt;
  if (at + kBrushBytes > d.n) return std::nullopt;
  return at + kBrushBytes;
}

bool PenFits(const Data& d) {
  // style, cosmetic, width, brush, miter limit, dash pattern ...
  const auto brushEnd = BrushEnd(d, 2 + 1 + 8);
  return brushEnd && ListFits(d, *brushEnd + 8, 8);
}

// Bytes between the style name and the family list of a font, found once from
// a font recorded here.
std::optional<qint64> FontFixedBytes() {
  static const std::optional<qint64> fixed = []() -> std::optional<qint64> {
    QPicture pic;
    QPainter p(&pic);
    QFont f(QStringLiteral("QZ"));
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(0, 0, QStringLiteral("x"));
    p.end();
    const QByteArray b(pic.data(), pic.size());
    const QByteArray family("\0\0\0\x04\0Q\0Z", 8);
    const QByteArray list = QByteArray("\0\0\0\x01", 4) + family;
    const qsizetype rec = b.indexOf(QByteArray(1, char(kSetFont)));
    if (rec < 0) return std::nullopt;
    const qsizetype start = b.indexOf(family, rec);
    if (start < 0) return std::nullopt;
    const qsizetype afterStyle = start + family.size() + 4;  // null style name
    const qsizetype at = b.indexOf(list, afterStyle);
    if (at < 0) return std::nullopt;
    return at - afterStyle;
  }();
  return fixed;
}

bool FontFits(const Data& d, qint64 at) {
  const auto fixed = FontFixedBytes();
  if (!fixed) return true;  // layout unknown to this Qt: left to Qt
  const auto family = d.StringEnd(at);
  if (!family) return false;
  const auto style = d.StringEnd(*family);
  return style && ListFits(d, *style + *fixed, 4);
}

bool RegionFits(const Data& d) {
  const auto bytes = d.U32(0);
  if (!bytes) return false;
  if (*bytes == 0xFFFFFFFFu || *bytes == 0) return true;
  if (qint64(*bytes) > d.n - 4 || *bytes < 8) return false;
  const Data inner{d.p + 4, qint64(*bytes)};
  const auto id = inner.U32(0);
  return id && *id == 10 && ListFits(inner, 4, kRectBytes);  // a list of rectangles
}

bool RecordFits(unsigned char type, const Data& d) {
  switch (type) {
    case kLineSegments:
    case kPolyline:
    case kPolygon:
    case kCubicBezier:
    case kDrawPoints:
      return ListFits(d, 0, kPointFBytes);
    case kDrawPath:
    case kSetClipPath:
      return ListFits(d, 0, kPathElementBytes);
    case kSetClipRegion:
      return RegionFits(d);
    case kSetPen:
      return PenFits(d);
    case kSetBrush:
      return BrushEnd(d, 0).has_value();
    case kSetFont:
      return FontFits(d, 0);
    case kDrawTextItem: {
      const auto text = d.StringEnd(kPointFBytes);
      return text && FontFits(d, *text);
    }
    default:
      return true;
  }
}

}  // namespace

bool IsSafePicture(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qint64 n = bytes.size();
  // "QPIC", checksum, version; then the begin record: type, length byte,
  // bounding rectangle, record count.
  constexpr qint64 kHeader = 10, kBeginBytes = 2 + 16 + 4;
  if (n < kHeader + kBeginBytes || !bytes.startsWith("QPIC") || p[kHeader] != kBegin) return false;
  qint64 pos = kHeader + kBeginBytes;
  while (pos < n) {
    if (pos + 2 > n) return false;
    const unsigned char type = p[pos];
    qint64 len = p[pos + 1];
    pos += 2;
    if (len == 255) {
      const auto big = Data{p, n}.U32(pos);
      if (!big) return false;
      len = *big;
      pos += 4;
    }
    if (len > n - pos) return false;
    if (!RecordFits(type, Data{p + pos, len})) return false;
    pos += len;
  }
  return true;
}
