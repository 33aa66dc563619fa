#include "printing/PictureCheck.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Qt reads a record field by field and does not resynchronise on the record's
// length, so checking sizes inside records is only sound when every record is
// exactly as long as what Qt reads from it. The sizes are therefore learnt from
// pictures that this Qt records itself, and a page may hold only the record
// types that Qt's picture recorder writes, each exactly that long.

namespace {

enum : unsigned char {
  kEllipse = 7,
  kPolyline = 12,
  kPixmap = 17,
  kTiledPixmap = 24,
  kBrushOrigin = 43,
  kPolygon = 13,
  kImage = 18,
  kTextItem = 21,
  kPath = 25,
  kBegin = 30,
  kEnd = 31,
  kFont = 45,
  kPen = 46,
  kBrush = 47,
  kTransform = 55,
  kClipRegion = 61,
  kClipPath = 62,
  kRenderHint = 63,
  kComposition = 64,
  kClipEnabled = 65,
  kOpacity = 66
};

constexpr qint64 kHeader = 10, kBeginBytes = 2 + 16 + 4;
constexpr qint64 kBrushBytes = 1 + 11 + 72;  // style, colour, transform

struct Data {
  const unsigned char* p;
  qint64 n;
  std::optional<std::uint32_t> U32(qint64 at) const {
    if (at < 0 || at + 4 > n) return std::nullopt;
    return (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
           (std::uint32_t(p[at + 2]) << 8) | std::uint32_t(p[at + 3]);
  }
  // End of a string at `at` (byte length, 0xFFFFFFFF for a null one).
  std::optional<qint64> StringEnd(qint64 at) const {
    const auto len = U32(at);
    if (!len) return std::nullopt;
    const qint64 end = at + 4 + (*len == 0xFFFFFFFFu ? 0 : qint64(*len));
    if (end > n) return std::nullopt;
    return end;
  }
};

struct Record {
  unsigned char type;
  Data data;
};

// The records after the begin record, as their lengths frame them.
std::optional<std::vector<Record>> Frame(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qint64 n = bytes.size();
  if (n < kHeader + kBeginBytes || !bytes.startsWith("QPIC") || p[kHeader] != kBegin)
    return std::nullopt;
  std::vector<Record> out;
  qint64 pos = kHeader + kBeginBytes;
  while (pos < n) {
    if (pos + 2 > n) return std::nullopt;
    const unsigned char type = p[pos];
    qint64 len = p[pos + 1];
    pos += 2;
    if (len == 255) {
      const auto big = Data{p, n}.U32(pos);
      if (!big) return std::nullopt;
      len = *big;
      pos += 4;
    }
    if (len > n - pos) return std::nullopt;
    out.push_back({type, Data{p + pos, len}});
    pos += len;
  }
  return out;
}

// Sizes that this Qt writes, learnt once.
struct Layout {
  bool ok = false;
  QByteArray version;  // format version as this Qt writes it
  std::map<unsigned char, qint64> fixed;
  qint64 polylineBase = 0, polygonBase = 0, pathBase = 0, clipPathBase = 0;
  qint64 penBase = 0, regionTail = 0, fontFixed = 0, fontTail = 0, textTail = 0;
  std::map<unsigned char, std::pair<qint64, qint64>> images;  // bytes before and after the PNG
};

std::optional<qint64> FontEnd(const Layout& l, const Data& d, qint64 at);
std::optional<qint64> PngEnd(const Data& d, qint64 at);

QByteArray Recorded(const std::function<void(QPainter&)>& draw) {
  QPicture pic;
  QPainter p(&pic);
  draw(p);
  p.end();
  return QByteArray(pic.data(), pic.size());
}

const Record* Find(const std::vector<Record>& recs, unsigned char type) {
  for (const Record& r : recs)
    if (r.type == type) return &r;
  return nullptr;
}

QFont SampleFont() {
  QFont f(QStringLiteral("QZ"));
  f.setPixelSize(20);
  return f;
}

Layout Learn() {
  Layout l;
  static QByteArray keep[5];  // the records below point into these
  keep[0] = Recorded([](QPainter& p) {
    p.setOpacity(0.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.translate(3, 4);
    p.setClipRect(0, 0, 3, 3);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::blue);
    p.drawEllipse(0, 0, 5, 5);
    p.drawPolyline(QPolygon({QPoint(1, 2), QPoint(3, 4)}));
    p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)}));
  });
  keep[1] = Recorded([](QPainter& p) {
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(3, 4);
    p.setClipPath(path);
    p.drawPath(path);
  });
  keep[2] = Recorded([](QPainter& p) {
    p.setFont(SampleFont());
    p.drawText(0, 0, QStringLiteral("AB"));
  });
  keep[3] = Recorded([](QPainter& p) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    p.drawImage(QRect(0, 0, 8, 8), img);
  });
  keep[4] = Recorded([](QPainter& p) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QPixmap px = QPixmap::fromImage(img);
    p.setBrushOrigin(3, 3);
    p.drawPixmap(0, 0, px);
    p.drawTiledPixmap(QRect(0, 0, 20, 20), px);
  });
  l.version = keep[0].mid(6, 4);
  std::vector<Record> all;
  for (const QByteArray& b : keep) {
    const auto recs = Frame(b);
    if (!recs) return l;
    all.insert(all.end(), recs->begin(), recs->end());
  }
  for (unsigned char t : {kEllipse, kEnd, kTransform, kRenderHint, kComposition, kClipEnabled,
                          kOpacity, kBrushOrigin})
    if (const Record* r = Find(all, t)) l.fixed[t] = r->data.n;
  const auto base = [&](unsigned char t, qint64 per) -> std::optional<qint64> {
    const Record* r = Find(all, t);
    if (!r) return std::nullopt;
    const auto n = r->data.U32(0);
    if (!n) return std::nullopt;
    return r->data.n - per * qint64(*n);
  };
  const auto polyline = base(kPolyline, 16), polygon = base(kPolygon, 16);
  const auto path = base(kPath, 20), clipPath = base(kClipPath, 20);
  const Record* pen = Find(all, kPen);
  const Record* brush = Find(all, kBrush);
  const Record* region = Find(all, kClipRegion);
  const Record* font = Find(all, kFont);
  const Record* text = Find(all, kTextItem);
  if (!polyline || !polygon || !path || !clipPath || !pen || !brush || !region || !font || !text ||
      brush->data.n != kBrushBytes)
    return l;
  l.polylineBase = *polyline;
  l.polygonBase = *polygon;
  l.pathBase = *path;
  l.clipPathBase = *clipPath;
  const auto dashes = pen->data.U32(2 + 1 + 8 + kBrushBytes + 8);
  if (!dashes) return l;
  l.penBase = pen->data.n - 8 * qint64(*dashes);
  const auto regionBytes = region->data.U32(0);
  if (!regionBytes) return l;
  l.regionTail = region->data.n - 4 - qint64(*regionBytes);
  // Font: family "QZ", null style name, fixed part, the family list {"QZ"}, the rest.
  const QByteArray list("\0\0\0\x01\0\0\0\x04\0Q\0Z", 12);
  const QByteArray fontBytes(reinterpret_cast<const char*>(font->data.p), font->data.n);
  const qsizetype at = fontBytes.indexOf(list, 8 + 4);
  if (at < 0) return l;
  l.fontFixed = at - (8 + 4);
  l.fontTail = font->data.n - (at + list.size());
  const auto textEnd = text->data.StringEnd(16);
  const auto textFont = textEnd ? FontEnd(l, text->data, *textEnd) : std::nullopt;
  if (!textFont) return l;
  l.textTail = text->data.n - *textFont;
  for (unsigned char t : {kImage, kPixmap, kTiledPixmap}) {
    const Record* image = Find(all, t);
    if (!image) return l;
    const QByteArray bytes(reinterpret_cast<const char*>(image->data.p), image->data.n);
    const qint64 head = bytes.indexOf("\x89PNG");
    const auto png = head >= 0 ? PngEnd(image->data, head) : std::nullopt;
    if (!png) return l;
    l.images[t] = {head, image->data.n - *png};
  }
  l.ok = true;
  return l;
}

const Layout& Sizes() {
  static const Layout layout = Learn();
  return layout;
}

std::optional<qint64> FontEnd(const Layout& l, const Data& d, qint64 at) {
  const auto family = d.StringEnd(at);
  const auto style = family ? d.StringEnd(*family) : std::nullopt;
  if (!style) return std::nullopt;
  qint64 pos = *style + l.fontFixed;
  const auto count = d.U32(pos);
  if (!count || qint64(*count) * 4 > d.n - pos - 4) return std::nullopt;
  pos += 4;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto end = d.StringEnd(pos);
    if (!end) return std::nullopt;
    pos = *end;
  }
  pos += l.fontTail;
  if (pos > d.n) return std::nullopt;
  return pos;
}

// The end of a PNG stream at `at`: signature, then chunks up to IEND.
std::optional<qint64> PngEnd(const Data& d, qint64 at) {
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (at + 8 > d.n || std::memcmp(d.p + at, kSig, 8) != 0) return std::nullopt;
  qint64 pos = at + 8;
  for (;;) {
    const auto len = d.U32(pos);
    if (!len || pos + 12 + qint64(*len) > d.n) return std::nullopt;
    const bool end = std::memcmp(d.p + pos + 4, "IEND", 4) == 0;
    pos += 12 + qint64(*len);
    if (end) return pos;
  }
}

bool SimpleBrush(const Data& d, qint64 at) {
  if (at >= d.n) return false;
  const unsigned style = d.p[at];
  return style != Qt::LinearGradientPattern && style != Qt::RadialGradientPattern &&
         style != Qt::ConicalGradientPattern && style != Qt::TexturePattern;
}

std::optional<double> Double(const Data& d, qint64 at) {
  const auto hi = d.U32(at), lo = d.U32(at + 4);
  if (!hi || !lo) return std::nullopt;
  const std::uint64_t bits = (std::uint64_t(*hi) << 32) | *lo;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool InRange(std::optional<double> v, double lo, double hi) {
  return v && std::isfinite(*v) && *v >= lo && *v <= hi;
}

// Coordinates far off any page (in page units or pixels) make the stroker run
// for ever; a page is at most metres large.
constexpr double kMaxCoord = 1e6;

bool Coords(const Data& d, qint64 at, qint64 count, qint64 step = 8) {
  for (qint64 i = 0; i < count; ++i)
    if (!InRange(Double(d, at + i * step), -kMaxCoord, kMaxCoord)) return false;
  return true;
}

// An affine transform with a bounded scale and shift.
bool Affine(const Data& d, qint64 at) {
  const auto m = [&](int i) { return Double(d, at + 8 * i); };
  for (int i : {0, 1, 3, 4})
    if (!InRange(m(i), -1e4, 1e4)) return false;
  for (int i : {6, 7})
    if (!InRange(m(i), -1e7, 1e7)) return false;
  return m(2) == 0.0 && m(5) == 0.0 && m(8) == 1.0;
}

// A pen as Qt writes one: a known style, cap and join, a sane width, and a
// dash pattern whose dashes are not so short that stroking a line would make
// billions of them.
bool PenExact(const Layout& l, const Data& d) {
  constexpr qint64 kDashes = 2 + 1 + 8 + kBrushBytes + 8;
  const auto head = d.U32(0);
  const auto n = d.U32(kDashes);
  if (!head || !n || !SimpleBrush(d, 11) || qint64(*n) * 8 > d.n ||
      d.n != l.penBase + 8 * qint64(*n))
    return false;
  const unsigned bits = *head >> 16;
  const unsigned style = bits & 0x0F;
  if (style > Qt::CustomDashLine || (bits & ~0x1FFu) != 0 || ((bits & 0x30) == 0x30)) return false;
  if (!InRange(Double(d, 3), 0, 1e4) || !Affine(d, 11 + 12)) return false;
  if (style == Qt::CustomDashLine && *n == 0) return false;
  for (std::uint32_t i = 0; i < *n; ++i)
    if (!InRange(Double(d, kDashes + 4 + 8 * qint64(i)), 0.1, 1e4)) return false;
  return true;
}

bool ListExact(const Data& d, qint64 base, qint64 per) {
  const auto n = d.U32(0);
  return n && qint64(*n) * per <= d.n && d.n == base + qint64(*n) * per;
}

// Path elements as Qt builds them: a move first, and every curve point
// followed by its two control points.
bool PathShape(const Data& d, std::uint32_t n) {
  int controls = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto type = d.U32(4 + 20 * qint64(i));
    if (!type || *type > 3 || (i == 0 && *type != 0)) return false;
    if (controls > 0) {
      if (*type != 3) return false;
      --controls;
    } else if (*type == 3) {
      return false;
    } else if (*type == 2) {
      controls = 2;
    }
  }
  return controls == 0;
}

// The numbers inside a record that reach the stroker and the filler.
bool ValuesSane(const Record& r) {
  const Data& d = r.data;
  const auto n = d.U32(0);
  switch (r.type) {
    case kEllipse:
      return Coords(d, 0, 4);
    case kPolyline:
    case kPolygon:
      return n && Coords(d, 4, 2 * qint64(*n));
    case kPath:
    case kClipPath:
      return n && PathShape(d, *n) && Coords(d, 8, *n, 20) && Coords(d, 16, *n, 20);
    case kBrushOrigin:
    case kTextItem:
      return Coords(d, 0, 2);
    case kImage:
    case kPixmap:
    case kTiledPixmap:
      return Coords(d, 0, 4);
    case kTransform:
      return Affine(d, 0);
    case kBrush:
      return Affine(d, 12);
    default:
      return true;
  }
}

bool RecordExact(const Layout& l, const Record& r) {
  const Data& d = r.data;
  if (auto it = l.fixed.find(r.type); it != l.fixed.end()) return d.n == it->second;
  switch (r.type) {
    case kPolyline:
      return ListExact(d, l.polylineBase, 16);
    case kPolygon:
      return ListExact(d, l.polygonBase, 16);
    case kPath:
      return ListExact(d, l.pathBase, 20);
    case kClipPath:
      return ListExact(d, l.clipPathBase, 20);
    case kBrush:
      return SimpleBrush(d, 0) && d.n == kBrushBytes;
    case kPen:
      return PenExact(l, d);
    case kClipRegion: {
      const auto bytes = d.U32(0);
      if (!bytes) return false;
      const qint64 nb = *bytes == 0xFFFFFFFFu ? 0 : qint64(*bytes);
      if (d.n != 4 + nb + l.regionTail) return false;
      if (nb == 0) return true;
      const Data inner{d.p + 4, nb};
      const auto id = inner.U32(0);
      const auto rects = inner.U32(4);
      return id && *id == 10 && rects && nb == 8 + 16 * qint64(*rects);  // a list of rectangles
    }
    case kFont: {
      const auto end = FontEnd(l, d, 0);
      return end && *end == d.n;
    }
    case kTextItem: {
      const auto text = d.StringEnd(16);
      const auto font = text ? FontEnd(l, d, *text) : std::nullopt;
      return font && *font + l.textTail == d.n;
    }
    case kImage:
    case kPixmap:
    case kTiledPixmap: {
      const auto& [head, tail] = l.images.at(r.type);
      const auto png = PngEnd(d, head);
      return png && *png + tail == d.n;
    }
    default:
      return false;
  }
}

}  // namespace

bool IsSafePicture(const QByteArray& bytes) {
  const Layout& l = Sizes();
  const auto recs = Frame(bytes);
  // Older formats are read another way; only this Qt's own is taken.
  if (!l.ok || !recs || bytes.mid(6, 4) != l.version) return false;
  for (const Record& r : *recs)
    if (!RecordExact(l, r) || !ValuesSane(r)) return false;
  return true;
}
