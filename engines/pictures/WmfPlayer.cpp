// Windows metafiles (WMF): an optional placeable header (frame and units per
// inch), the 18-byte metafile header, then records of a 32-bit size in 16-bit
// words and a 16-bit function, whose parameters come last argument first.
#include <algorithm>
#include <optional>
#include <vector>

#include "engines/pictures/MetafileCommon.h"
#include "engines/pictures/MetafilePlayer.h"

namespace {

// A placeable file starts with this 32-bit key; without it, the 18-byte metafile header sits at
// offset 0.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
// Each record starts with its 32-bit size in words and its 16-bit function, so parameters begin at
// byte 6.
constexpr std::size_t kRecordHead = 6;
// A standard WMF has no physical size: its window is taken as pixels, but
// never larger than this on its longer side.
constexpr double kMaxStandardSide = 2048;

// Record function numbers. The high byte of several of them gives their parameter size, which
// PlayState and PlayBitmap read to pick a word count or to spot a record without a bitmap.
enum : std::uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kCreatePalette = 0x00F7,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D,
  kSetViewportExt = 0x020E,
  kOffsetWindowOrg = 0x020F,
  kOffsetViewportOrg = 0x0211,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kScaleWindowExt = 0x0410,
  kScaleViewportExt = 0x0412,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

// Filled by ReadHeader and, for a standard file, by Scan. Play starts the window and viewport at
// Box and makes the picture Size pixels.
struct WmfFrame {
  QRectF Box;  // logical units, left/top to right/bottom (may be flipped)
  QSize Size;  // picture size in pixels
  // Byte offset of the first record, just past the metafile header.
  std::size_t RecordsAt = 0;
  // Object table size from header offset 10; Scan rejects a count above the number of records, and
  // Play hands it to the device.
  std::uint16_t Objects = 0;
  std::size_t HeaderAt = 0;  // the metafile header (after a placeable one)
  std::uint32_t Words = 0;   // the metafile's size in 16-bit words, as its header says
};

// One player per file. Play runs ReadHeader, then Scan over the records, then allocates the
// picture and walks the records again through PlayRecord, which passes each function to one of
// five groups. Only the second walk draws, so a file that fails Scan draws nothing.
class WmfPlayer {
 public:
  WmfPlayer(MfBytes file, std::uint64_t maxImageBytes) : file_(file), max_(maxImageBytes) {}
  MetafilePlayResult Play();

 private:
  bool ReadHeader();
  bool Scan();
  bool PlayRecord(MfBytes r, std::uint16_t fn);
  bool PlayState(MfBytes r, std::uint16_t fn);
  bool PlayObject(MfBytes r, std::uint16_t fn);
  bool PlayShape(MfBytes r, std::uint16_t fn);
  bool PlayText(MfBytes r, std::uint16_t fn);
  bool PlayBitmap(MfBytes r, std::uint16_t fn);
  bool Blit(const QRectF& dest, std::optional<MfBytes> dib, double sx, double sy, double sw,
            double sh, std::uint32_t rop);

  MfBytes file_;
  std::uint64_t max_;
  WmfFrame frame_;
  // Set by ReadHeader; without a placeable header, Scan builds the frame from the first window
  // origin and extent.
  bool placeable_ = false;
  // Only the first SetWindowOrg and SetWindowExt records count here; later ones only change state
  // while drawing.
  std::optional<QPointF> firstOrg_;
  std::optional<QSizeF> firstExt_;
  // Counts the records Scan walks, the end record included.
  std::uint32_t recordCount_ = 0;
  // Points at the device in Play's inner block and is null outside it. The record methods
  // dereference it, so they may run only from that loop.
  MetafileDevice* dc_ = nullptr;
};

// Parameter word i of a record (after its size and function).
std::int16_t P(MfBytes r, std::size_t i) { return r.I16(kRecordHead + 2 * i); }
// True when at least words parameter words follow the 6-byte head; 2 words need bytes 6..9.
bool HasParams(MfBytes r, std::size_t words) { return r.Has(kRecordHead, 2 * words); }

// The rectangle of four parameters bottom, right, top, left starting at i.
QRectF BoxAt(MfBytes r, std::size_t i) {
  // Corners are kept as given, so a flipped box keeps a negative width or height.
  return QRectF(QPointF(P(r, i + 3), P(r, i + 2)), QPointF(P(r, i + 1), P(r, i)));
}

// The placeable header holds left, top, right and bottom as signed words at 6..12 and units per
// inch at 14; a zero unit or an empty box fails. For example, 0,0,2880,1440 at 1440 per inch gives
// 192×96 pixels. The metafile header after it must be type 1 or 2 with a header size of 9 words;
// its size in words is at +6 and its object count at +10.
bool WmfPlayer::ReadHeader() {
  std::size_t at = 0;
  if (file_.U32(0) == kPlaceableKey) {
    if (!file_.Has(0, kPlaceableSize)) return false;
    placeable_ = true;
    const double l = file_.I16(6), t = file_.I16(8), r = file_.I16(10), b = file_.I16(12);
    const double inch = file_.U16(14);
    if (inch == 0 || l == r || t == b) return false;
    frame_.Box = QRectF(QPointF(l, t), QPointF(r, b));
    frame_.Size = MetafilePictureSize(r - l, b - t, inch);
    at = kPlaceableSize;
  }
  if (!file_.Has(at, kHeaderSize)) return false;
  const std::uint16_t type = file_.U16(at);
  if ((type != 1 && type != 2) || file_.U16(at + 2) != 9) return false;
  frame_.Objects = file_.U16(at + 10);
  frame_.RecordsAt = at + kHeaderSize;
  frame_.Words = file_.U32(at + 6);
  frame_.HeaderAt = at;
  return true;
}

// Walks the records once to check their sizes before anything is drawn, and
// finds the window of a standard WMF.
bool WmfPlayer::Scan() {
  std::size_t at = frame_.RecordsAt;
  bool ended = false;
  while (at < file_.Size()) {
    if (!file_.Has(at, kRecordHead)) return false;
    // The size in words is doubled in 64 bits. A record must cover its own head and fit in what is
    // left of the file; size 5 means 10 bytes.
    const std::uint64_t bytes = std::uint64_t{file_.U32(at)} * 2;
    if (bytes < kRecordHead || bytes > file_.Size() - at) return false;
    const MfBytes r = file_.Sub(at, static_cast<std::size_t>(bytes));
    const std::uint16_t fn = r.U16(4);
    ++recordCount_;
    // Scan stops at the end record, and nothing after it is read, here or in Play.
    ended = fn == kEof;
    if (ended) break;
    // Parameters run last first, so word 1 is x and word 0 is y.
    if (fn == kSetWindowOrg && !firstOrg_ && HasParams(r, 2)) firstOrg_ = QPointF(P(r, 1), P(r, 0));
    if (fn == kSetWindowExt && !firstExt_ && HasParams(r, 2)) firstExt_ = QSizeF(P(r, 1), P(r, 0));
    at += static_cast<std::size_t>(bytes);
  }
  // A file cut between two records: no end record, and shorter than its
  // header says.
  if (!ended && std::uint64_t{frame_.Words} * 2 > file_.Size() - frame_.HeaderAt) return false;
  // A table larger than the records that could fill it is a broken header.
  if (frame_.Objects > recordCount_) return false;
  // The placeable header has already set Box and Size.
  if (placeable_) return true;
  if (!firstExt_ || firstExt_->width() == 0 || firstExt_->height() == 0) return false;
  const QPointF org = firstOrg_.value_or(QPointF(0, 0));
  // A standard file's frame is its window, at one logical unit per pixel, shrunk so the longer
  // side is at most 2048. An extent of 4096×1024 gives scale 0.5 and 2048×512 pixels; negative
  // extents count by their size.
  frame_.Box = QRectF(org, *firstExt_);
  const double w = std::fabs(firstExt_->width()), h = std::fabs(firstExt_->height());
  const double scale = std::min(1.0, kMaxStandardSide / std::max(w, h));
  frame_.Size = MetafilePictureSize(w * scale, h * scale, 96);
  return true;
}

MetafilePlayResult WmfPlayer::Play() {
  if (!ReadHeader()) return MetafileFailure("Invalid metafile header");
  if (!Scan()) return MetafileFailure("Invalid metafile record");
  MetafilePlayResult result = NewMetafilePicture(frame_.Size, max_);
  if (!result.Ok()) return result;
  MfSetup setup;
  setup.Reference = frame_.Box;
  setup.FixedModesUseExtents = true;
  // Window and viewport both start as the frame box under the anisotropic mode.
  setup.Initial.MapMode = kMmAnisotropic;
  setup.Initial.WinOrg = setup.Initial.VpOrg = frame_.Box.topLeft();
  setup.Initial.WinExt = setup.Initial.VpExt = frame_.Box.size();
  setup.ObjectCount = frame_.Objects;
  setup.MaxImageBytes = max_;
  setup.DrawText = MetafileCanDrawText();
  {
    MetafileDevice dc(result.Image, setup);
    dc_ = &dc;
    std::size_t at = frame_.RecordsAt;
    // Sizes are read unchecked here because Scan accepted every record up to the end record or the
    // end of the file.
    while (at < file_.Size()) {
      const std::size_t bytes = static_cast<std::size_t>(file_.U32(at)) * 2;
      const MfBytes r = file_.Sub(at, bytes);
      const std::uint16_t fn = r.U16(4);
      if (fn == kEof) break;
      // One bad record fails the whole file, and the partly drawn picture is dropped.
      if (!PlayRecord(r, fn)) {
        dc_ = nullptr;
        return MetafileFailure("Invalid metafile record");
      }
      at += bytes;
    }
    dc_ = nullptr;
  }
  return result;
}

// Functions not listed return true, and Play moves past them by their size.
bool WmfPlayer::PlayRecord(MfBytes r, std::uint16_t fn) {
  switch (fn) {
    case kSaveDc:
    case kRestoreDc:
    case kSetBkMode:
    case kSetMapMode:
    case kSetRop2:
    case kSetPolyFillMode:
    case kSetTextAlign:
    case kSetBkColor:
    case kSetTextColor:
    case kSetWindowOrg:
    case kSetWindowExt:
    case kSetViewportOrg:
    case kSetViewportExt:
    case kOffsetWindowOrg:
    case kOffsetViewportOrg:
    case kScaleWindowExt:
    case kScaleViewportExt:
    case kExcludeClipRect:
    case kIntersectClipRect:
      return PlayState(r, fn);
    case kSelectObject:
    case kDeleteObject:
    case kCreatePenIndirect:
    case kCreateBrushIndirect:
    case kCreateFontIndirect:
    case kDibCreatePatternBrush:
    case kCreatePatternBrush:
    case kCreatePalette:
    case kCreateRegion:
      return PlayObject(r, fn);
    case kMoveTo:
    case kLineTo:
    case kRectangle:
    case kRoundRect:
    case kEllipse:
    case kArc:
    case kPie:
    case kChord:
    case kPolygon:
    case kPolyline:
    case kPolyPolygon:
    case kSetPixel:
      return PlayShape(r, fn);
    case kTextOut:
    case kExtTextOut:
      return PlayText(r, fn);
    case kStretchDib:
    case kDibStretchBlt:
    case kDibBitBlt:
    case kPatBlt:
      return PlayBitmap(r, fn);
    default:
      return true;  // records that do not draw here are skipped by their size
  }
}

// Multiplies an extent by num/denom on each axis, and a zero denominator leaves it unchanged;
// width 100 with xNum 3 and xDenom 2 gives 150.
QSizeF Scaled(QSizeF ext, MfBytes r) {
  // Parameters: yDenom, yNum, xDenom, xNum.
  if (P(r, 0) == 0 || P(r, 2) == 0) return ext;
  return QSizeF(ext.width() * P(r, 3) / P(r, 2), ext.height() * P(r, 1) / P(r, 0));
}

// SaveDC takes no parameter and each colour is one 32-bit value, so both are handled before the
// word count. Scale and clip records need 4 words, the other 0x02xx functions 2 (an x, y pair,
// last first), and the rest 1. Origin, extent and scale changes break out to MappingChanged, and
// the others return at once.
bool WmfPlayer::PlayState(MfBytes r, std::uint16_t fn) {
  MetafileDevice& dc = *dc_;
  MfState& s = dc.State();
  switch (fn) {
    case kSaveDc:
      dc.SaveDC();
      return true;
    case kSetBkColor:
    case kSetTextColor:
      if (!HasParams(r, 2)) return false;
      (fn == kSetBkColor ? s.BkColor : s.TextColor) = MfColor(r.U32(kRecordHead));
      return true;
    default:
      break;
  }
  const std::size_t words = fn == kScaleWindowExt || fn == kScaleViewportExt     ? 4
                            : fn == kExcludeClipRect || fn == kIntersectClipRect ? 4
                            : (fn >> 8) == 0x02                                  ? 2
                                                                                 : 1;
  if (!HasParams(r, words)) return false;
  // Built for every record, but only the two-word records use it.
  const QPointF pt(P(r, 1), P(r, 0));
  switch (fn) {
    case kRestoreDc:
      dc.RestoreDC(P(r, 0));
      return true;
    case kSetBkMode:
      s.BkMode = P(r, 0);
      return true;
    case kSetMapMode:
      dc.SetMapMode(P(r, 0));
      return true;
    case kSetRop2:
      s.Rop2 = P(r, 0);
      return true;
    case kSetPolyFillMode:
      s.PolyFill = P(r, 0);
      return true;
    case kSetTextAlign:
      s.TextAlign = r.U16(kRecordHead);
      return true;
    case kSetWindowOrg:
      s.WinOrg = pt;
      break;
    case kSetWindowExt:
      s.WinExt = QSizeF(pt.x(), pt.y());
      break;
    case kSetViewportOrg:
      s.VpOrg = pt;
      break;
    case kSetViewportExt:
      s.VpExt = QSizeF(pt.x(), pt.y());
      break;
    case kOffsetWindowOrg:
      s.WinOrg += pt;
      break;
    case kOffsetViewportOrg:
      s.VpOrg += pt;
      break;
    case kScaleWindowExt:
      s.WinExt = Scaled(s.WinExt, r);
      break;
    case kScaleViewportExt:
      s.VpExt = Scaled(s.VpExt, r);
      break;
    case kExcludeClipRect:
      dc.ExcludeClip(BoxAt(r, 0));
      return true;
    case kIntersectClipRect:
      dc.IntersectClip(BoxAt(r, 0));
      return true;
    default:
      return true;
  }
  dc.MappingChanged();
  return true;
}

// Every create record adds one object, palettes, regions and undecoded brushes included. Select
// and delete only name an index.
bool WmfPlayer::PlayObject(MfBytes r, std::uint16_t fn) {
  MetafileDevice& dc = *dc_;
  MfObject o;
  switch (fn) {
    case kSelectObject:
    case kDeleteObject:
      if (!HasParams(r, 1)) return false;
      if (fn == kSelectObject) {
        dc.SelectObject(r.U16(kRecordHead));
      } else {
        dc.DeleteObject(r.U16(kRecordHead));
      }
      return true;
    case kCreatePenIndirect:
      if (!HasParams(r, 5)) return false;
      o.Kind = MfObjectKind::Pen;
      // Style at 6, width from the x word of the width point at 8, colour at 12.
      o.Pen = MfPen{r.U16(6), static_cast<double>(P(r, 1)), MfColor(r.U32(12))};
      break;
    case kCreateBrushIndirect:
      if (!HasParams(r, 4)) return false;
      o.Kind = MfObjectKind::Brush;
      // Style at 6, colour at 8, hatch at 12.
      o.Brush = MfBrush{r.U16(6), MfColor(r.U32(8)), r.U16(12), {}};
      break;
    case kCreateFontIndirect: {
      if (!HasParams(r, 9)) return false;
      o.Kind = MfObjectKind::Font;
      o.Font.Height = P(r, 0);
      o.Font.Escapement = P(r, 2);
      o.Font.Weight = P(r, 4);
      o.Font.Italic = r.U8(16) != 0;
      o.Font.Underline = r.U8(17) != 0;
      o.Font.StrikeOut = r.U8(18) != 0;
      // Face name of up to 32 bytes from 24, cut at the record's end. The 9 words checked above
      // ensure 24 bytes, and MfAnsiText stops at the first zero.
      o.Font.Face = MfAnsiText(r.Sub(24, std::min<std::size_t>(32, r.Size() - 24)));
      break;
    }
    case kDibCreatePatternBrush: {
      if (!HasParams(r, 2)) return false;
      o.Kind = MfObjectKind::Brush;
      // Begins as a grey fill so a pattern that is not decoded still paints. Only a Malformed DIB
      // fails the record, and Unsupported leaves no pattern.
      o.Brush = MfBrush{3, QColor(128, 128, 128), 0, {}};
      if (r.U16(6) != 3 && r.U16(8) == 0) {  // a DIB with RGB colours
        const DibResult dib = DecodePackedDib(r.Sub(10, r.Size() - 10), dc.MaxImageBytes());
        if (dib.Status == DibStatus::Malformed) return false;
        o.Brush.Pattern = dib.Image;
      }
      break;
    }
    case kCreatePatternBrush:
      // This bitmap form is not decoded, and the brush is plain grey.
      o.Kind = MfObjectKind::Brush;
      o.Brush = MfBrush{0, QColor(128, 128, 128), 0, {}};
      break;
    default:  // palettes and regions only hold their slot
      break;
  }
  dc.AddObject(std::move(o));
  return true;
}

// count points of x, y pairs at at, or nothing when they do not fit.
std::optional<QPolygonF> PointsAt(MfBytes r, std::size_t at, std::size_t count) {
  // Each point is two signed words, x then y. count comes from a 16-bit field, so count*4 cannot
  // overflow.
  if (!r.Has(at, count * 4)) return std::nullopt;
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i)
    poly.append(QPointF(r.I16(at + 4 * i), r.I16(at + 4 * i + 2)));
  return poly;
}

bool WmfPlayer::PlayShape(MfBytes r, std::uint16_t fn) {
  MetafileDevice& dc = *dc_;
  switch (fn) {
    case kPolygon:
    case kPolyline: {
      if (!HasParams(r, 1)) return false;
      // Point count at 6, points from 8.
      const std::optional<QPolygonF> pts = PointsAt(r, 8, r.U16(6));
      if (!pts) return false;
      fn == kPolygon ? dc.Polygon(*pts) : dc.Polyline(*pts);
      return true;
    }
    case kPolyPolygon: {
      if (!HasParams(r, 1)) return false;
      // The polygon count comes first, then each polygon's point count, then all points back to
      // back. Two polygons of 3 and 4 points have counts at 8 and 10 and points at 12..23 and
      // 24..39.
      const std::size_t polys = r.U16(6);
      if (!r.Has(8, polys * 2)) return false;
      std::vector<QPolygonF> all;
      std::size_t at = 8 + polys * 2;
      for (std::size_t i = 0; i < polys; ++i) {
        const std::size_t n = r.U16(8 + 2 * i);
        const std::optional<QPolygonF> pts = PointsAt(r, at, n);
        if (!pts) return false;
        all.push_back(*pts);
        at += n * 4;
      }
      dc.PolyPolygon(all);
      return true;
    }
    default:
      break;
  }
  // MoveTo and LineTo need 2 words, RoundRect 6, SetPixel 4, Arc, Pie and Chord 8, and Rectangle
  // and Ellipse 4.
  const std::size_t words = fn == kMoveTo || fn == kLineTo             ? 2
                            : fn == kRoundRect || fn == kSetPixel      ? (fn == kRoundRect ? 6 : 4)
                            : fn == kArc || fn == kPie || fn == kChord ? 8
                                                                       : 4;
  if (!HasParams(r, words)) return false;
  switch (fn) {
    case kMoveTo:
      dc.MoveTo(QPointF(P(r, 1), P(r, 0)));
      break;
    case kLineTo:
      dc.LineTo(QPointF(P(r, 1), P(r, 0)));
      break;
    case kRectangle:
      dc.Rectangle(BoxAt(r, 0));
      break;
    case kEllipse:
      dc.Ellipse(BoxAt(r, 0));
      break;
    case kRoundRect:
      // Corner size from words 1 and 0, box from words 2..5.
      dc.RoundRect(BoxAt(r, 2), QSizeF(P(r, 1), P(r, 0)));
      break;
    case kSetPixel:
      // Colour in words 0 and 1, then y in word 2 and x in word 3.
      dc.SetPixel(QPointF(P(r, 3), P(r, 2)), MfColor(r.U32(6)));
      break;
    default: {
      const auto kind = fn == kArc   ? MetafileDevice::ArcKind::Arc
                        : fn == kPie ? MetafileDevice::ArcKind::Pie
                                     : MetafileDevice::ArcKind::Chord;
      // Box in words 4..7, then the points in words 3, 2 and 1, 0, each read as x then y.
      dc.Arc(kind, BoxAt(r, 4), QPointF(P(r, 3), P(r, 2)), QPointF(P(r, 1), P(r, 0)));
      break;
    }
  }
  return true;
}

bool WmfPlayer::PlayText(MfBytes r, std::uint16_t fn) {
  if (fn == kTextOut) {
    if (!HasParams(r, 1)) return false;
    // A string of len bytes starts at 8, padded to even, followed by y and x. With len 5 the
    // padding makes 6, so y is at 14, x at 16, and the record needs 18 bytes.
    const std::size_t len = r.U16(6);
    const std::size_t padded = (len + 1) & ~std::size_t{1};
    if (!r.Has(8, padded + 4)) return false;
    const QPointF at(r.I16(8 + padded + 2), r.I16(8 + padded));
    dc_->TextOut(at, MfAnsiText(r.Sub(8, len)), 0, std::nullopt, {});
    return true;
  }
  // In ExtTextOut, y and x are at 6 and 8, length at 10 and options at 12. When bit 2 or 4 of
  // options is set, a rectangle of four words at 14 comes before the string.
  if (!HasParams(r, 4)) return false;
  const QPointF at(P(r, 1), P(r, 0));
  const std::size_t len = r.U16(10);
  const std::uint16_t options = r.U16(12);
  std::size_t at8 = 14;
  std::optional<QRectF> rect;
  if (options & 6) {
    if (!r.Has(14, 8)) return false;
    rect = QRectF(QPointF(r.I16(14), r.I16(16)), QPointF(r.I16(18), r.I16(20)));
    at8 += 8;
  }
  if (!r.Has(at8, len)) return false;
  const std::size_t dxAt = at8 + ((len + 1) & ~std::size_t{1});
  std::vector<double> dx;
  // Spacing, one word per character after the padded string, is used only when all of it fits;
  // otherwise the text is drawn without it.
  if (len > 0 && r.Has(dxAt, len * 2))
    for (std::size_t i = 0; i < len; ++i) dx.push_back(r.I16(dxAt + 2 * i));
  dc_->TextOut(at, MfAnsiText(r.Sub(at8, len)), options, rect, dx);
  return true;
}

bool WmfPlayer::Blit(const QRectF& dest, std::optional<MfBytes> dib, double sx, double sy,
                     double sw, double sh, std::uint32_t rop) {
  // Without a bitmap, only the raster operation is applied over dest.
  if (!dib) {
    dc_->StretchBlt(dest, QImage(), QRectF(), rop);
    return true;
  }
  const DibResult d = DecodePackedDib(*dib, max_);
  // Malformed fails the record, while Unsupported draws nothing and play goes on.
  if (d.Status == DibStatus::Malformed) return false;
  if (d.Status == DibStatus::Ok) MfBlitDib(*dc_, dest, d, sx, sy, sw, sh, rop);
  return true;
}

bool WmfPlayer::PlayBitmap(MfBytes r, std::uint16_t fn) {
  auto rest = [&](std::size_t at) { return r.Sub(at, r.Size() - at); };
  // The records without a bitmap are one word longer than their function's
  // high byte says; their destination is always in the last four words.
  const bool noBitmap = r.Size() == 2 * (static_cast<std::size_t>(fn >> 8) + 3);
  if (fn == kPatBlt || (noBitmap && fn != kStretchDib)) {
    if (!HasParams(r, 6)) return false;
    const std::size_t n = r.Size();
    // x, y, width and height are read from the last word backwards; the raster operation is at 6.
    const QRectF dest(r.I16(n - 2), r.I16(n - 4), r.I16(n - 6), r.I16(n - 8));
    dc_->StretchBlt(dest, QImage(), QRectF(), r.U32(6));
    return true;
  }
  switch (fn) {
    case kStretchDib: {
      if (!HasParams(r, 11)) return false;
      // Words 0..1 hold the raster operation and word 2 the colour use. Words 3..6 hold the source
      // height, width, y and x, and words 7..10 the destination in the same order; the DIB starts
      // at byte 28.
      if (r.U16(10) != 0) return true;  // palette indices: not drawn
      const QRectF dest(P(r, 10), P(r, 9), P(r, 8), P(r, 7));
      return Blit(dest, rest(28), P(r, 6), P(r, 5), P(r, 4), P(r, 3), r.U32(6));
    }
    case kDibStretchBlt: {
      if (!HasParams(r, 10)) return false;
      const QRectF dest(P(r, 9), P(r, 8), P(r, 7), P(r, 6));
      // Same layout without the colour-use word, with the DIB from byte 26.
      return Blit(dest, rest(26), P(r, 5), P(r, 4), P(r, 3), P(r, 2), r.U32(6));
    }
    default: {  // DIBBITBLT: one size for source and destination
      if (!HasParams(r, 8)) return false;
      const QRectF dest(P(r, 7), P(r, 6), P(r, 5), P(r, 4));
      // The source size repeats the destination width and height, and the DIB starts at byte 22.
      return Blit(dest, rest(22), P(r, 3), P(r, 2), P(r, 5), P(r, 4), r.U32(6));
    }
  }
}

}  // namespace

// Wraps data's bytes for a single player and plays them.
MetafilePlayResult PlayWmf(const QByteArray& data, std::uint64_t maxImageBytes) {
  WmfPlayer player(MfBytes(reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<std::size_t>(data.size())),
                   maxImageBytes);
  return player.Play();
}
